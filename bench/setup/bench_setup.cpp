// Installing a CD-ROM set of about 20 MB: our setup program (started as a
// user's script starts it, `setup --quiet --source <set> --target <folder>`)
// against `cabextract -d <folder>` on the same cabinet, alternated (each
// side starts every other round), each a fresh process. Setup does more than take the files out (the setup list,
// the check that the viewer's libraries resolve, the move into place, the
// menu entries); the figure is what that costs next to the extraction alone.
// The set holds the built viewer, libraries and screen saver from ../bin and
// a catalogue database of random bytes that fills it up to the size.
// Usage: kv-bench-setup [megabytes] [rounds]   (20 and 7 unless told)

#include "bench/support/Median.h"
#include "platform/cabinet/CabinetWriter.h"
#include "platform/install/SetupList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The wall time of one run of `program`, from its start to its end; fatal
// when it fails.
double timedRun(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    p.start(program, arguments);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    const QString setup = bin + QStringLiteral("/setup");
    const QString cabextract = QStandardPaths::findExecutable(QStringLiteral("cabextract"));
    if (!QFileInfo(setup).isExecutable())
        qFatal("setup is not built beside the benchmarks");
    if (cabextract.isEmpty())
        qFatal("cabextract is not installed");

    QTemporaryDir dir;
    // The menu entries setup writes go below the temporary folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    const QString set = dir.filePath(QStringLiteral("CD0007/setup"));
    QDir().mkpath(set);

    std::vector<kv::cabinet::CabinetEntry> entries;
    qint64 bytes = 0;
    for (const char *name : {"KestovarViewer", "libKVOPlay.so", "libKVOItem.so", "Panoscreen"}) {
        const QString path = bin + QLatin1Char('/') + QLatin1StringView(name);
        if (!QFileInfo(path).isFile())
            qFatal("%s is not built in %s", name, qPrintable(bin));
        entries.push_back({path, QLatin1StringView(name)});
        bytes += QFileInfo(path).size();
    }
    const QString files = dir.filePath(QStringLiteral("files"));
    const QString settings = files + QStringLiteral("/RevOriro.ini");
    writeFile(settings, "[Saver]\r\nDatabase=main.mdb\r\n");
    entries.push_back({settings, QStringLiteral("RevOriro.ini")});
    const qint64 rest = std::max<qint64>(megabytes * 1048576 - bytes, 1048576);
    QByteArray database(rest, Qt::Uninitialized);
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32 *>(database.data()), database.size() / 4);
    const QString mdb = files + QStringLiteral("/main.mdb");
    writeFile(mdb, database);
    entries.push_back({mdb, QStringLiteral("main.mdb")});

    kv::cabinet::CabinetSetLayout layout;
    layout.cabinetPath = [&set](int n) { return n == 1 ? set + QStringLiteral("/KestovarViewer1.CAB") : QString(); };
    const auto written = kv::cabinet::writeCabinets(entries, layout);
    if (!written)
        qFatal("the set could not be written: %s", qPrintable(written.error().description));
    QFile listTemplate(bin + QStringLiteral("/Setup.Lst"));
    if (!listTemplate.open(QIODevice::ReadOnly))
        qFatal("Setup.Lst is not in %s", qPrintable(bin));
    const QString list = kv::install::customizeSetupList(
        kv::install::setCabinetCount(QString::fromUtf8(listTemplate.readAll()), 1), std::nullopt,
        kv::install::BuildTarget::CdRom, {QDateTime::currentDateTime(), rest});
    writeFile(set + QStringLiteral("/setup.lst"), list.toUtf8());
    const QString cabinet = set + QStringLiteral("/KestovarViewer1.CAB");

    const qint64 setBytes = QFileInfo(cabinet).size();
    std::printf("A CD-ROM set of %.1f MB (cabinet %.1f MB), %d alternated rounds, each side a fresh process\n",
                (bytes + rest) / 1048576.0, setBytes / 1048576.0, rounds);
    std::vector<double> ours, theirs;
    const QString out = dir.filePath(QStringLiteral("out"));
    const auto runTheirs = [&] {
        QDir(out).removeRecursively();
        theirs.push_back(timedRun(cabextract, {QStringLiteral("-q"), QStringLiteral("-d"), out, cabinet}));
    };
    const auto runOurs = [&] {
        QDir(out).removeRecursively();
        ours.push_back(timedRun(setup, {QStringLiteral("--quiet"), QStringLiteral("--source"), set,
                                        QStringLiteral("--target"), out}));
    };
    for (int round = 0; round < rounds; ++round) {
        // Each side starts every other round, so neither always meets the
        // page cache and the disk as the other left them.
        const bool theirsFirst = round % 2 == 0;
        if (theirsFirst) {
            runTheirs();
            runOurs();
        } else {
            runOurs();
            runTheirs();
        }
        std::printf("  round %d (%s first): cabextract %.0f ms, setup %.0f ms\n", round + 1,
                    theirsFirst ? "cabextract" : "setup", theirs.back(), ours.back());
    }
    const double o = kv::bench::median(ours), t = kv::bench::median(theirs);
    std::printf("\n%-28s %9.0f ms\n", "cabextract -d", t);
    std::printf("%-28s %9.0f ms\n", "setup --quiet", o);
    std::printf("%-28s %9.2f  (target at most 1.3)\n", "ratio", o / t);
    return 0;
}
