#pragma once

// The side bar's coloured button: a push button in four colours (its back
// and text colour, and both while it is held down) that carries its row's
// code as text in its tag. Its caption is a name from the catalogue file,
// shown as it stands ("&" included).

#include <QPushButton>

#include <array>

namespace kv::viewer {

class ColourButton : public QPushButton
{
public:
    // back, selected back, text, selected text: colour values (0x00BBGGRR).
    using Colours = std::array<qint64, 4>;

    explicit ColourButton(QWidget *parent = nullptr);

    void setCaption(const QString &caption);
    QString caption() const { return m_caption; }
    void setColours(const Colours &colours);
    const Colours &colours() const { return m_colours; }
    QString tag;

private:
    QString m_caption;
    Colours m_colours{};
};

} // namespace kv::viewer
