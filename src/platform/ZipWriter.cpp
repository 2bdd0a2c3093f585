/*
 * Builds a zip archive in a libzip memory source and hands out its bytes at the end.
 * CreateInMemory comes first, then the Add calls, then CloseInto or CloseTo, which end the archive
 * and read the source back. The adds only register sources; libzip reads and compresses them in
 * Close. Discard drops whatever is left at any stage, and also runs before a new archive and in
 * the destructor.
 */
#include "platform/ZipWriter.h"

#include <deque>
#include <functional>
#include <string_view>

#include <zip.h>

namespace qvp {

namespace {

// What libzip writes for an archive without entries: only the end record.
constexpr char EmptyZip[22] = {'P', 'K', 5, 6};

}  // namespace

struct TZipWriter::Impl {
    zip_t* archive = nullptr;
    // The archive's bytes when it is made in memory (a reference of ours).
    zip_source_t* memory = nullptr;
    int entries = 0;
    // Bytes of the entries from memory; libzip reads them only at close.
    std::deque<std::string> buffers;
};

TZipWriter::TZipWriter() : impl_(std::make_unique<Impl>()) {}

TZipWriter::~TZipWriter() { Discard(); }

bool TZipWriter::AddFile(const std::string& filePath, const std::string& entryName)
{
    if (!impl_->archive) {
        error_ = "Archive not open";
        return false;
    }
    // Start 0 and length -1 mean the whole file. It is read at close, so it must still be there
    // then.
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
    // A deque leaves earlier strings in place when it grows at the end. In a vector, a short
    // string that holds its bytes inside itself would move and leave libzip with a dangling
    // pointer.
    const std::string& kept = impl_->buffers.emplace_back(std::move(bytes));
    // The last 0 tells libzip not to free the bytes, which stay owned by buffers.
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
        // libzip takes the source over only when the add succeeds; after a failure it is still
        // ours to free.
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
    // A failed zip_close leaves the archive open, so it must be discarded. The buffers go only
    // after either call, as the sources point into them.
    if (zip_close(impl_->archive) != 0) {
        error_ = std::string("Cannot write the archive in memory: ") + zip_strerror(impl_->archive);
        zip_discard(impl_->archive);
        impl_->archive = nullptr;
        impl_->buffers.clear();
        return false;
    }
    impl_->archive = nullptr;
    impl_->buffers.clear();
    return true;
}

bool TZipWriter::CreateInMemory()
{
    Discard();
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &ze);
    zip_t* archive = memory ? zip_open_from_source(memory, ZIP_TRUNCATE, &ze) : nullptr;
    if (!archive) {
        error_ = std::string("Cannot make an archive in memory: ") + zip_error_strerror(&ze);
        // A failed open has not taken the source over, so it is freed here; a successful one has.
        if (memory) zip_source_free(memory);
        zip_error_fini(&ze);
        return false;
    }
    zip_error_fini(&ze);
    // The archive frees its reference when it is closed; the bytes are read after that.
    zip_source_keep(memory);
    impl_->archive = archive;
    impl_->memory = memory;
    impl_->entries = 0;
    return true;
}

bool TZipWriter::CloseInto(std::string& bytes)
{
    bytes.clear();
    const bool ok = CloseTo([&bytes](std::string_view piece) { bytes.append(piece); });
    if (!ok) bytes.clear();
    return ok;
}

bool TZipWriter::CloseTo(const std::function<void(std::string_view)>& sink)
{
    if (!impl_->memory) {
        error_ = "Archive not open in memory";
        return false;
    }
    // libzip writes nothing for an archive without entries, so that case gets the fixed end record
    // below instead of a read.
    const bool empty = impl_->entries == 0;
    const bool closed = Close();
    zip_source_t* memory = impl_->memory;
    // Taken out of impl_ before the sink runs: this function frees it on each path, and a later
    // Discard must not free it again.
    impl_->memory = nullptr;
    if (!closed) {
        zip_source_free(memory);
        return false;
    }
    bool ok = true;
    if (empty) {
        sink(std::string_view(EmptyZip, sizeof EmptyZip));
    } else if (zip_source_open(memory) == 0) {
        char buffer[1 << 16];
        zip_int64_t n = 0;
        try {
            // Pieces are at most 65536 bytes: 150000 bytes reach the sink as 65536, 65536 and
            // 18928 if each read fills the buffer. A view is valid only during its call, since the
            // next read overwrites the buffer.
            while ((n = zip_source_read(memory, buffer, sizeof buffer)) > 0)
                sink(std::string_view(buffer, static_cast<std::size_t>(n)));
        } catch (...) {
            zip_source_close(memory);
            zip_source_free(memory);
            throw;
        }
        // A read gives 0 at the end and a negative number on an error, so the sink may already
        // have had pieces when this turns false.
        ok = n == 0;
        zip_source_close(memory);
    } else {
        ok = false;
    }
    zip_source_free(memory);
    if (!ok) error_ = "Cannot read the archive made in memory";
    return ok;
}

void TZipWriter::Discard()
{
    if (impl_ && impl_->archive) {
        zip_discard(impl_->archive);
        impl_->archive = nullptr;
    }
    if (impl_ && impl_->memory) {
        zip_source_free(impl_->memory);
        impl_->memory = nullptr;
    }
    if (impl_) impl_->buffers.clear();
}

}  // namespace qvp
