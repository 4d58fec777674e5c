#pragma once

// What the engine's tests add to the shared print fixtures: a document built
// between StartDoc and EndDoc, and twips as pdftotext's points.

#include "platform/printing/testsupport/PrintFixtures.h"

namespace kv::test {

// Twips as the points pdftotext gives positions in.
inline double points(double twips)
{
    return twips / 20;
}

using Build = std::function<void(print::PrintEngine &)>;

// The document `build` makes, between StartDoc and EndDoc, written to `path`.
inline Result<void> documentToPdf(const QString &path, const Build &build,
                                  const print::PageSetup &setup = letterPage())
{
    return printToPdf(
        path,
        [&build](print::PrintEngine &engine) {
            engine.StartDoc();
            build(engine);
            engine.EndDoc();
        },
        setup);
}

} // namespace kv::test
