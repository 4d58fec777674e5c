#include "platform/ProgramHelp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kv {

bool HelpRequested(int argc, const char *const argv[])
{
    for (int i = 1; i < argc && argv[i]; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    }
    return false;
}

std::optional<int> AnswerHelp(int argc, const char *const argv[], const QString &usage)
{
    if (!HelpRequested(argc, argv))
        return std::nullopt;
    QByteArray text = usage.toLocal8Bit();
    if (!text.endsWith('\n'))
        text += '\n';
    errno = 0;
    const bool written = std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size());
    if (std::fflush(stdout) == 0 && written)
        return 0;
    // Standard output may be a file, which a full disk or a file-size limit
    // cuts short: said, and a failure, so a script does not take a cut text
    // for the usage.
    const int cause = errno ? errno : EIO;
    const char *slash = argv[0] ? std::strrchr(argv[0], '/') : nullptr;
    std::fprintf(stderr, "%s: The usage could not be written to standard output: %s.\n",
                 slash ? slash + 1 : argv[0] ? argv[0] : "", std::strerror(cause));
    return 1;
}

} // namespace kv
