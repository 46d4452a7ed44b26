// Time to fetch a 200 MB file from a loopback HTTP server into the work
// directory: CDownLoad (submission to the finished target file) against the
// curl command writing the same file, measured in the same run. The curl
// command's time includes starting the process and its connection; that
// cost, measured as curl fetching an empty body from the same server, is
// reported (exec_s) and taken off for the second ratio (ratio_vs_curl_transfer).
#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "tests/support/Files.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"
#include "download/CDownLoad.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "script/LuaEngine.h"

extern char** environ;

namespace {

const size_t bodySize = 200u * 1024 * 1024;

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double timeCurlCommand(const std::string& url, const std::string& target) {
    const auto start = std::chrono::steady_clock::now();
    std::string curl = "curl", silent = "-s", fail = "-f", output = "-o";
    std::string targetArg = target, urlArg = url;
    char* argv[] = {curl.data(),      silent.data(), fail.data(), output.data(),
                    targetArg.data(), urlArg.data(), nullptr};
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
        status != 0)
        return -1;
    return seconds(std::chrono::steady_clock::now() - start);
}

double timeCDownLoad(const std::string& url, const std::string& target) {
    CDownLoad* service = CDownLoad::getInstance();
    const auto start = std::chrono::steady_clock::now();
    if (service->sumbitTask(url.c_str(), "fetched.bin", "", 1, "", "bench", "") != 0) return -1;
    // The target appears only when the whole body is in (it replaces a temporary file).
    while (!test_support::fileExists(target)) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double elapsed = seconds(std::chrono::steady_clock::now() - start);
    while (service->runningTaskCount() != 0) {
        veng::Director::getInstance()->mainLoop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return elapsed;
}

void BM_Download200MB_CDownLoadVsCurl(benchmark::State& state) {
    test_support::TempDir work, served;
    setenv("VELTRINE_WORKDIR", work.path().c_str(), 1);
    veng::FileUtils::destroyInstance();
    test_support::HttpTestServer server(served.path());
    LuaEngine::instance();
    const std::string url = server.url("/bytes/" + std::to_string(bodySize));
    const std::string curlTarget = work.path() + "curl.bin", ourTarget = work.path() + "fetched.bin";

    const std::string emptyUrl = server.url("/bytes/0"), emptyTarget = work.path() + "empty.bin";
    double curlTotal = 0, ourTotal = 0, execTotal = 0;
    for (auto _ : state) {
        unlink(curlTarget.c_str());
        unlink(ourTarget.c_str());
        const double execTime = timeCurlCommand(emptyUrl, emptyTarget);
        const double curlTime = timeCurlCommand(url, curlTarget);
        const double ourTime = timeCDownLoad(url, ourTarget);
        if (execTime < 0 || curlTime < 0 || ourTime < 0 ||
            test_support::readFile(ourTarget).size() != bodySize) {
            state.SkipWithError("a download failed");
            break;
        }
        state.SetIterationTime(ourTime);
        curlTotal += curlTime;
        ourTotal += ourTime;
        execTotal += execTime;
    }
    CDownLoad::destroyInstance();
    unlink(curlTarget.c_str());
    unlink(ourTarget.c_str());
    unlink(emptyTarget.c_str());
    if (curlTotal > 0) {
        const double n = double(state.iterations());
        state.counters["cdownload_s"] = ourTotal / n;
        state.counters["curl_s"] = curlTotal / n;
        state.counters["exec_s"] = execTotal / n;
        state.counters["ratio_vs_curl"] = ourTotal / curlTotal;  // below 1: faster than curl
        if (curlTotal > execTotal)
            state.counters["ratio_vs_curl_transfer"] = ourTotal / (curlTotal - execTotal);
    }
}
BENCHMARK(BM_Download200MB_CDownLoadVsCurl)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
