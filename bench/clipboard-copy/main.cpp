// Copies a category of N items, each with a 200 kB picture and a thumbnail,
// into another catalogue, and removes the copy again between runs.
#include "builder/state/BuilderState.h"
#include "builder/workspace/clipboard/Clipboard.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kv;

static void CategoryCopy(benchmark::State &state)
{
    QTemporaryDir dir;
    test::useFolder(dir.path());
    test::makeTemplate(dir.path());
    test::ScriptedUi ui;
    BuilderState s;
    // If the database cannot be opened, the run is marked as failed and returns before any
    // catalogue or item is made.
    if (!OpenMainDatabase(s.catalogue, false)) {
        state.SkipWithError("cannot open the database");
        return;
    }
    auto &db = *s.catalogue.gDB;
    const int from = test::addCatalog(db, QStringLiteral("From"));
    const int to = test::addCatalog(db, QStringLiteral("To"));
    const int category = test::addCategory(db, from, QStringLiteral("Shoes"));
    const QByteArray picture(200 * 1024, 'p');
    const QByteArray thumb(12 * 1024, 't');
    for (int i = 0; i < state.range(0); ++i) {
        const int item = test::addItem(db, category, QStringLiteral("Item %1").arg(i));
        (void)db.execute(QStringLiteral("UPDATE ItemMaster SET Image = ?, Thumb = ? WHERE Code = ?"), {picture, thumb, item});
        (void)db.execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, 1)"), {item});
    }
    for (auto _ : state) {
        // The four clipboard fields are set again on every iteration, before PasteCtg reads them,
        // so each paste copies the source category into the target catalogue.
        s.clipboard.gClipOp = QStringLiteral("CopyCtg");
        s.clipboard.gClipCode = category;
        s.selection.gCatalogCode = to;
        s.clipboard.gDragPaste = false;
        const auto pasted = clipboard::PasteCtg(s);
        // An empty result or any outcome other than Done marks the run as failed, but the loop
        // keeps going.
        if (!pasted || pasted.value() != clipboard::Outcome::Done)
            state.SkipWithError("the copy failed");
        // Deleting the target catalogue's categories happens outside the timing, so only the paste
        // is measured.
        state.PauseTiming();
        (void)db.execute(QStringLiteral("DELETE FROM CategoryMaster WHERE CatalogCode = ?"), {to});
        state.ResumeTiming();
    }
    // Every item of every iteration counts. For example, 20 iterations at Arg(100) report 2000
    // items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    CloseMainDatabase(s.catalogue);
}
BENCHMARK(CategoryCopy)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
