// A data file of the work directory, opened for reading and read by a field
// sequence the input chooses, as a script reads its saved data.
//
// Input: one byte, the number of reads; one byte per read (its kind); the
// rest is the file.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CFileTools.h"
#include "fuzz/FuzzWorkDirectory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useTemporaryWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::vector<uint8_t> reads = input.ConsumeBytes<uint8_t>(input.ConsumeIntegral<uint8_t>());
    const std::vector<uint8_t> file = input.ConsumeRemainingBytes<uint8_t>();
    fuzz::writeFile(CFileTools::getWorkDir() + "fuzz.dat", file);

    CFileTools tools;
    if (tools.open("fuzz.dat", false) != 1) __builtin_trap();
    for (uint8_t kind : reads) {
        switch (kind % 4) {
            case 0:
                tools.readInt();
                break;
            case 1:
                tools.readFloat();
                break;
            case 2:
                tools.readDouble();
                break;
            default:
                tools.readString();
                break;
        }
    }
    tools.close();
    return 0;
}
