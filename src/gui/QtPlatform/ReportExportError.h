#pragma once
// A report file that could not be written; the message names the file in
// the words the operator sees ("Unable to write to <file>.", with the reason
// when the system gave one: "Unable to write to <file>: <reason>.").
#include <cerrno>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QByteArray>

#include "platform/ReplaceFile.h"

class EReportExportError : public std::runtime_error {
public:
    explicit EReportExportError(const std::string& path, qvp::EReplaceFile result = qvp::EReplaceFile::WriteFailed,
                                int error = 0)
            : std::runtime_error(qvp::UnableToWriteText(path, result, error))
    {
    }
};

// Writes the bytes beside the file and renames them over it; throws
// EReportExportError, leaving an earlier file as it was, on failure.
inline void WriteReportBytes(const std::string& path, const QByteArray& bytes)
{
    const qvp::EReplaceFile written =
        qvp::ReplaceFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (written == qvp::EReplaceFile::Done) return;
    const int reason = errno;
    throw EReportExportError(path, written, reason);
}
