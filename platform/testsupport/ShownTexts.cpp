/*
 * Inspects every widget of a window for how it shows texts that came from files. markupShown finds
 * places that would render a marker as rich text, textsHolding counts the places that show it at
 * all, and overlongTexts flags texts past a length. Item views are walked through visitEntries,
 * which caps depth and rows so that large models stay quick. markupWalkFailures runs a caller's
 * walk of windows under an address-space ceiling and compares peak memory before and after;
 * statusField reads both figures from /proc/self/status.
 */
#include "platform/testsupport/ShownTexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

#include <sys/resource.h>

namespace kv::test {

namespace {

QString nameOf(const QWidget *widget)
{
    // Gives, say, "QLabel path in MainWindow": the class, the object name, then the window's
    // object name.
    return QStringLiteral("%1 %2 in %3")
        .arg(QLatin1StringView(widget->metaObject()->className()), widget->objectName(),
             widget->window()->objectName());
}

// The widget and every widget it holds, windows included.
QList<const QWidget *> everyWidget(const QWidget *window)
{
    // findChildren searches recursively by default, so grandchildren and child windows are all
    // included, after the window itself.
    QList<const QWidget *> all{window};
    for (const QWidget *child : window->findChildren<QWidget *>())
        all << child;
    return all;
}

// The entries of a list, a tree or a table: the first rows of each level,
// enough for any window of a test.
template<class Visit>
void visitEntries(const QAbstractItemModel *model, const QModelIndex &parent, Visit visit, int depth = 0)
{
    // Levels 0 to 3 are visited, four in all; deeper entries are skipped.
    if (!model || depth > 3)
        return;
    // At most 200 rows by 20 columns per level; children are followed only from column 0.
    const int rows = std::min(model->rowCount(parent), 200);
    const int columns = std::min(model->columnCount(parent), 20);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model->index(row, column, parent);
            visit(index);
            if (column == 0 && model->hasChildren(index))
                visitEntries(model, index, visit, depth + 1);
        }
    }
}

qint64 statusField(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Lines read like "VmHWM:    12345 kB", and the first word after the colon is taken as
    // kilobytes, so that line gives 12345 * 1024 = 12641280 bytes; a missing field or an
    // unreadable file gives 0.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            const QByteArray kilobytes = line.mid(prefix.size()).trimmed().split(' ').value(0);
            return kilobytes.toLongLong() * 1024;
        }
    }
    return 0;
}

} // namespace

QStringList markupShown(const QWidget *window, const QString &marker)
{
    QStringList found;
    for (const QWidget *widget : everyWidget(window)) {
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            // A label in AutoText or RichText can render markup; only PlainText passes.
            if (label->text().contains(marker) && label->textFormat() != Qt::PlainText)
                found << nameOf(widget) + QStringLiteral(": a label not in plain text");
        }
        // Tooltips have no format setting and are shown as rich text when Qt::mightBeRichText says
        // so, so the same test tells whether markup would render.
        if (widget->toolTip().contains(marker) && Qt::mightBeRichText(widget->toolTip()))
            found << nameOf(widget) + QStringLiteral(": a tooltip in rich text");
        // Only QTextEdit is checked, and the test looks for the literal /dev/zero of kMarkup
        // rather than for `marker`.
        if (const auto *box = qobject_cast<const QTextEdit *>(widget)) {
            // Markup the box read as HTML is gone from its plain text.
            if (box->toHtml().contains(QStringLiteral("/dev/zero")) && !box->toPlainText().contains(marker))
                found << nameOf(widget) + QStringLiteral(": a text box showing HTML");
        }
        if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
            visitEntries(view->model(), view->rootIndex(), [&](const QModelIndex &index) {
                const QString tip = index.data(Qt::ToolTipRole).toString();
                if (tip.contains(marker) && Qt::mightBeRichText(tip))
                    found << nameOf(widget) + QStringLiteral(": an entry's tooltip in rich text");
            });
        }
    }
    return found;
}

int textsHolding(const QWidget *window, const QString &marker)
{
    int count = 0;
    for (const QWidget *widget : everyWidget(window)) {
        // A bool adds 0 or 1, so each widget's text counts at most once, however often the marker
        // occurs in it.
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            count += label->text().contains(marker);
        if (const auto *line = qobject_cast<const QLineEdit *>(widget))
            count += line->text().contains(marker);
        if (const auto *box = qobject_cast<const QPlainTextEdit *>(widget))
            count += box->toPlainText().contains(marker);
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            count += button->text().contains(marker);
        // Each visited entry's display text counts on its own, so a list with three matching rows
        // adds 3.
        if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
            visitEntries(view->model(), view->rootIndex(), [&](const QModelIndex &index) {
                count += index.data(Qt::DisplayRole).toString().contains(marker);
            });
        }
    }
    return count;
}

QStringList overlongTexts(const QWidget *window, qsizetype limit)
{
    QStringList found;
    const auto check = [&](const QWidget *widget, const QString &what, const QString &text) {
        if (text.size() > limit)
            found << QStringLiteral("%1: %2 of %3 characters").arg(nameOf(widget), what).arg(text.size());
    };
    for (const QWidget *widget : everyWidget(window)) {
        if (widget->isWindow())
            check(widget, QStringLiteral("title"), widget->windowTitle());
        check(widget, QStringLiteral("tooltip"), widget->toolTip());
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            check(widget, QStringLiteral("text"), label->text());
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            check(widget, QStringLiteral("caption"), button->text());
        if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                check(widget, QStringLiteral("entry"), combo->itemText(i));
        }
        if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
            visitEntries(view->model(), view->rootIndex(), [&](const QModelIndex &index) {
                check(widget, QStringLiteral("entry"), index.data(Qt::DisplayRole).toString());
            });
        }
    }
    return found;
}

qint64 peakMemoryBytes()
{
    return statusField("VmHWM");
}

AddressSpaceCeiling::AddressSpaceCeiling(qint64 bytes)
{
    rlimit limit{};
    const qint64 now = statusField("VmSize");
    // Without the present size or the current limits, no ceiling is set and m_set stays false, so
    // the destructor does nothing.
    if (now <= 0 || ::getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    m_soft = limit.rlim_cur;
    // The soft limit becomes the present size plus `bytes`, lowered to the hard limit when that is
    // finite, so 1 GiB now plus 2 GiB sets 3 GiB. Only the soft limit changes, so it can be raised
    // back later.
    rlim_t wanted = rlim_t(now + bytes);
    if (limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max)
        wanted = limit.rlim_max;
    limit.rlim_cur = wanted;
    m_set = ::setrlimit(RLIMIT_AS, &limit) == 0;
}

AddressSpaceCeiling::~AddressSpaceCeiling()
{
    if (!m_set)
        return;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    // Restores the soft limit saved at construction and keeps whatever hard limit is in force now.
    limit.rlim_cur = rlim_t(m_soft);
    static_cast<void>(::setrlimit(RLIMIT_AS, &limit));
}

QString markupWalkFailures(const QWidget *home,
                           const std::function<void(const std::function<void(QWidget *window)> &visit)> &walk)
{
    const qint64 peakBefore = peakMemoryBytes();
    const QString markup = QString::fromLatin1(kMarkup);
    QStringList failures;
    int holding = 0;
    {
        AddressSpaceCeiling ceiling(qint64(2) << 30);
        walk([&](QWidget *window) {
            failures << markupShown(window, markup);
            holding += textsHolding(window, markup);
        });
        failures << markupShown(home, markup);
        holding += textsHolding(home, markup);
    }
    // No text holding the marker means the windows showed no catalogue text, so passing the markup
    // checks would prove nothing.
    if (holding == 0)
        failures << QStringLiteral("no window showed a text of the catalogue");
    // The peak only rises, so the difference is what the walk added to it; 256 << 20 is 256 MiB.
    if (const qint64 growth = peakMemoryBytes() - peakBefore; growth >= (qint64(256) << 20))
        failures << QStringLiteral("%1 bytes more at the peak").arg(growth);
    return failures.join(QLatin1Char('\n'));
}

} // namespace kv::test
