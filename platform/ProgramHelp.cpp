#include "platform/ProgramHelp.h"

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
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace kv
