#pragma once
// A named pipe at `path` with a writer waiting to hand it `bytes`: a reader
// that opens it gets them and its end. A reader that should have refused the
// pipe without opening it leaves the writer waiting; the destructor opens
// the read end itself to let the writer go, so a test never hangs either way.
#include <filesystem>
#include <string>
#include <thread>

class TFedFifo {
public:
    TFedFifo(const std::filesystem::path& path, std::string bytes);
    ~TFedFifo();
    TFedFifo(const TFedFifo&) = delete;
    TFedFifo& operator=(const TFedFifo&) = delete;

private:
    std::filesystem::path path_;
    std::thread writer_;
};
