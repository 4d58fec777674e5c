#include "viewer/item/ViewItem.h"

#include "platform/ui/UserInterface.h"
#include "viewer/item/frmItemViewer.h"

namespace kv::viewer {

namespace {

std::function<void(frmItemViewer &)> &shower()
{
    static std::function<void(frmItemViewer &)> instance;
    return instance;
}

} // namespace

void SetItemViewerShower(std::function<void(frmItemViewer &)> show)
{
    shower() = std::move(show);
}

void ViewItem(QWidget *parent, ViewerState &s, const ItemViewerHost &host, qint64 itemCode, const SearchHits *hits)
{
    std::optional<SearchHits> stepping;
    if (hits)
        stepping = *hits;
    // Previous and Next close the window; the next one opens on the other
    // hit, so each window starts from its design texts.
    for (qint64 code = itemCode; code != 0;) {
        s.gItemCode = code;
        frmItemViewer::Step step = frmItemViewer::Step::None;
        QString failure;
        {
            // The item is read and its picture's decode started before the
            // window is made: the decode runs while the window is built.
            auto start = frmItemViewer::startRead(s, code, stepping.has_value());
            frmItemViewer window(s, host, stepping ? &*stepping : nullptr, parent);
            const auto filled = start ? window.fill(std::move(start.value()), frmItemViewer::PictureArrival::WhenDecoded) : Result<bool>(start.error());
            if (!filled)
                failure = filled.error().description;
            else if (!filled.value())
                failure = QStringLiteral("Internal Error...");
            else if (shower())
                shower()(window);
            else
                window.exec();
            step = window.step();
        }
        // A window that could not be filled is gone before the customer
        // reads why: its clip files removed, the idle show back on.
        if (!failure.isEmpty()) {
            ui::current().message(failure, ui::Icon::Critical, host.title);
            return;
        }
        if (!stepping || step == frmItemViewer::Step::None)
            return;
        stepping->position += step == frmItemViewer::Step::Next ? 1 : -1;
        code = stepping->codeAt(stepping->position);
    }
}

} // namespace kv::viewer
