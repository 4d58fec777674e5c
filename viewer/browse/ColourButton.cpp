#include "viewer/browse/ColourButton.h"

#include "platform/text/ShownText.h"
#include "platform/widgets/ColourValue.h"

namespace kv::viewer {

ColourButton::ColourButton(QWidget *parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void ColourButton::setCaption(const QString &caption)
{
    // A name from the catalogue: what a button could show of it.
    m_caption = kv::text::ShownLine(caption);
    // A single "&" would mark a shortcut letter and vanish.
    QString shown = m_caption;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    setText(shown);
}

void ColourButton::setColours(const Colours &colours)
{
    m_colours = colours;
    const auto name = [](qint64 value) { return ColourOfValue(value).name(); };
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %2; "
                                 "border-radius: 3px; padding: 2px; }"
                                 "QPushButton:pressed { background-color: %3; color: %4; }")
                      .arg(name(colours[0]), name(colours[2]), name(colours[1]), name(colours[3])));
}

} // namespace kv::viewer
