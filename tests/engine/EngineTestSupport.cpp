#include "EngineTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <minizip/zip.h>

namespace veng_test {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/veng-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    _path = std::filesystem::canonical(buffer.data()).string() + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& content) const {
    std::filesystem::path full = std::filesystem::path(_path) / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out << content;
    return full.string();
}

std::string TempDir::mkdir(const std::string& relative) const {
    std::filesystem::path full = std::filesystem::path(_path) / relative;
    std::filesystem::create_directories(full);
    return full.string();
}

bool writeZip(const std::string& zipPath, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zip = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0) != ZIP_OK) {
            ok = false;
            break;
        }
        if (!content.empty() &&
            zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())) != ZIP_OK)
            ok = false;
        zipCloseFileInZip(zip);
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

void RecordingScriptEngine::forgetObject(veng::Ref* object) { ++forgotten[object->_ID]; }

int RecordingScriptEngine::deliverTick(int functionId, float elapsed, veng::Ref*) {
    ticks.push_back(functionId);
    tickTimes.push_back(elapsed);
    tickThread = std::this_thread::get_id();
    return 0;
}

int RecordingScriptEngine::dispatchScriptEvent(veng::ScriptEventRecord* record) {
    if (!record) return 0;
    auto* data = static_cast<veng::ObjectEventData*>(record->data);
    if (record->kind == veng::SCRIPT_EVENT_NODE)
        nodeEvents.emplace_back(data->object->_ID, *static_cast<int*>(data->value));
    else if (record->kind == veng::SCRIPT_EVENT_MENU_TAP)
        menuTaps.push_back(data->object->_ID);
    return 0;
}

void EngineTest::SetUp() {
    // Views made by these tests never open a window (engine_gl_tests do).
    ::setenv("VELTRINE_HEADLESS", "1", 1);
    veng::ScriptEngineManager::getInstance()->setScriptEngine(&engine);
}

void EngineTest::TearDown() {
    veng::Director::destroyInstance();
    veng::PoolManager::getInstance()->getCurrentPool()->clear();
    veng::CPackgeMgr::DestroyInstance();
    veng::FileUtils::destroyInstance();
    veng::ScriptEngineManager::getInstance()->removeScriptEngine();
}

void WorkDirTest::SetUp() {
    EngineTest::SetUp();
    veng::FileUtils::destroyInstance();
    ::setenv("VELTRINE_WORKDIR", work.path().c_str(), 1);
    files = veng::FileUtils::getInstance();
}

void WorkDirTest::TearDown() {
    ::unsetenv("VELTRINE_WORKDIR");
    EngineTest::TearDown();
}

}  // namespace veng_test
