/*
 * Switches the application's look among nine themes. Number 0 brings back the style the
 * application had before the first switch, with that style's standard palette. Numbers 1 to 8 set
 * the Fusion style with a palette built from one row of Schemes. The first call to Apply records
 * the starting style's name in systemStyle, and every later return to theme 0 uses it.
 */
#include "ui/Themes.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace themes {
namespace {

// Colours are written as 0xRRGGBB. A QColor built from a QRgb ignores the alpha byte, so every
// colour is opaque.
struct Scheme {
    const char* name;
    QRgb window, base, alternate, text, button, highlight, highlightedText;
};

// A row's position is its theme number. Row 0's colours are never read, because paletteOf is
// called only for 1 to 8.
constexpr Scheme Schemes[] = {
    {"Windows", 0, 0, 0, 0, 0, 0, 0},
    {"Amethyst Kamri", 0xe9e2f0, 0xfbf8fd, 0xf1eaf6, 0x2a1f33, 0xd9cce6, 0x7b4fa3, 0xffffff},
    {"Aqua Light Slate", 0xe3ebee, 0xffffff, 0xeef4f6, 0x1e2a30, 0xd3e0e5, 0x2f9bb5, 0xffffff},
    {"Emerald Light Slate", 0xe4ebe6, 0xffffff, 0xeef5f0, 0x1b2a20, 0xd2e2d7, 0x2e8b57, 0xffffff},
    {"Iceberg Classico", 0xe8eef5, 0xffffff, 0xf1f5fa, 0x1a2633, 0xd7e2ee, 0x4a7fb5, 0xffffff},
    {"Lavender Classico", 0xeceaf5, 0xffffff, 0xf4f2fa, 0x24213a, 0xdcd8ec, 0x6f66b8, 0xffffff},
    {"Sapphire Kamri", 0x1f2a44, 0x28355a, 0x2e3c63, 0xe6ecf8, 0x2c3a5e, 0x3d7be0, 0xffffff},
    {"Slate Classico", 0x4a5058, 0x5a616b, 0x626973, 0xf0f2f4, 0x596069, 0x8aa4c4, 0x101418},
    {"Smokey Quartz Kamri", 0x3b3838, 0x4a4646, 0x524d4d, 0xf1ecea, 0x4d4848, 0xb08968, 0x101010},
};

QPalette paletteOf(const Scheme& s) {
    QPalette p;
    const QColor text(s.text);
    p.setColor(QPalette::Window, QColor(s.window));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(s.base));
    p.setColor(QPalette::AlternateBase, QColor(s.alternate));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(s.button));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(s.highlight));
    p.setColor(QPalette::HighlightedText, QColor(s.highlightedText));
    p.setColor(QPalette::ToolTipBase, QColor(s.base));
    p.setColor(QPalette::ToolTipText, text);
    // Placeholder text is the text colour made 50 % brighter.
    p.setColor(QPalette::PlaceholderText, text.lighter(150));
    // Lightness is the HSL value. For example, Iceberg's window 0xe8eef5 gives about (245+232)/2 =
    // 238, which selects grey 140, while Sapphire's 0x1f2a44 gives about (68+31)/2 = 49, which
    // selects grey 130.
    const QColor disabled =
        QColor(s.window).lightness() > 128 ? QColor(140, 140, 140) : QColor(130, 130, 130);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

QString systemStyle;

} // namespace

QStringList Names() {
    QStringList names;
    for (const Scheme& s : Schemes)
        names << QString::fromLatin1(s.name);
    return names;
}

QString Name(int index) {
    // Any number outside 1..8, negatives included, is named as theme 0.
    if (index < 1 || index > 8)
        index = 0;
    return QString::fromLatin1(Schemes[index].name);
}

bool Apply(int index) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return false;
    // The style is captured once, before this or any later call replaces it.
    if (systemStyle.isEmpty())
        systemStyle = app->style()->name();
    if (index < 1 || index > 8) {
        // If the recorded style cannot be created, the current style stays and only the palette is
        // reset to that style's standard palette.
        if (QStyle* style = QStyleFactory::create(systemStyle))
            app->setStyle(style);
        app->setPalette(app->style()->standardPalette());
        return true;
    }
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    // On failure this returns before the style or palette is touched.
    if (!fusion)
        return false;
    app->setStyle(fusion);
    app->setPalette(paletteOf(Schemes[index]));
    return true;
}

} // namespace themes
