#include "platform/ZipWriter.h"

#include <deque>
#include <fstream>

#include <zip.h>

namespace qvp {

struct TZipWriter::Impl {
    zip_t* archive = nullptr;
    std::string path;
    int entries = 0;
    // Bytes of the entries from memory; libzip reads them only at close.
    std::deque<std::string> buffers;
};

TZipWriter::TZipWriter() : impl_(std::make_unique<Impl>()) {}

TZipWriter::~TZipWriter() { Discard(); }

bool TZipWriter::Create(const std::string& archivePath)
{
    Discard();
    int err = 0;
    impl_->archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!impl_->archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        error_ = std::string("Cannot create ") + archivePath + ": " + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return false;
    }
    impl_->path = archivePath;
    impl_->entries = 0;
    return true;
}

bool TZipWriter::AddFile(const std::string& filePath, const std::string& entryName)
{
    if (!impl_->archive) {
        error_ = "Archive not open";
        return false;
    }
    zip_source_t* src = zip_source_file(impl_->archive, filePath.c_str(), 0, -1);
    if (!src) {
        error_ = std::string("Cannot read ") + filePath + ": " + zip_strerror(impl_->archive);
        return false;
    }
    return AddSource(src, entryName, filePath);
}

bool TZipWriter::AddBuffer(std::string bytes, const std::string& entryName)
{
    if (!impl_->archive) {
        error_ = "Archive not open";
        return false;
    }
    const std::string& kept = impl_->buffers.emplace_back(std::move(bytes));
    zip_source_t* src = zip_source_buffer(impl_->archive, kept.data(), kept.size(), 0);
    if (!src) {
        error_ = std::string("Cannot add ") + entryName + ": " + zip_strerror(impl_->archive);
        return false;
    }
    return AddSource(src, entryName, entryName);
}

bool TZipWriter::AddSource(void* source, const std::string& entryName, const std::string& what)
{
    auto* src = static_cast<zip_source_t*>(source);
    const zip_int64_t idx = zip_file_add(impl_->archive, entryName.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
        error_ = std::string("Cannot add ") + what + ": " + zip_strerror(impl_->archive);
        zip_source_free(src);
        return false;
    }
    zip_set_file_compression(impl_->archive, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 0);
    ++impl_->entries;
    return true;
}

bool TZipWriter::Close()
{
    if (!impl_->archive) {
        error_ = "Archive not open";
        return false;
    }
    if (zip_close(impl_->archive) != 0) {
        error_ = std::string("Cannot write ") + impl_->path + ": " + zip_strerror(impl_->archive);
        zip_discard(impl_->archive);
        impl_->archive = nullptr;
        impl_->buffers.clear();
        return false;
    }
    impl_->archive = nullptr;
    impl_->buffers.clear();
    if (impl_->entries == 0) {
        // libzip writes no file for an empty archive; write the bare end record.
        static const char kEmptyZip[22] = {'P', 'K', 5, 6};
        std::ofstream out(impl_->path, std::ios::binary | std::ios::trunc);
        out.write(kEmptyZip, sizeof kEmptyZip);
        if (!out.good()) {
            error_ = "Cannot write " + impl_->path;
            return false;
        }
    }
    return true;
}

void TZipWriter::Discard()
{
    if (impl_ && impl_->archive) {
        zip_discard(impl_->archive);
        impl_->archive = nullptr;
    }
    if (impl_) impl_->buffers.clear();
}

}  // namespace qvp
