#include "pages/RenamePresetDialog_p.h"

#include "VivraAppUi/window/WindowStyle.h"

#include "DrawnColors.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ColorScheme = ViewModel::ColorScheme;

struct Look {
    QRgb background;
    QRgb ink;
};

// Inside the label only: the bevel's edges are no text.
Look lookOf(QPushButton& button)
{
    const QSize text = button.fontMetrics().size(Qt::TextShowMnemonic, button.text());
    QRect label(QPoint(), text);
    label.moveCenter(button.rect().center());
    const QImage image = drawn(button).copy(label);
    const QRgb background = commonest(image);
    return {background, inkOn(image, background)};
}

} // namespace

// Each button of the rename dialog, disabled, against itself enabled: its label fades to the
// style's disabled text, in both appearances.
TEST(DisabledControls, ADisabledButtonDrawsInTheStylesDisabledColours)
{
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        WindowStyle::shared().setColorScheme(scheme);
        const QColor disabledText = WindowStyle::palette(scheme).color(QPalette::Disabled, QPalette::ButtonText);
        RenamePresetDialog dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.setText(QStringLiteral("Alpha"));
        // What a button that can be pressed looks like, whatever its own colour.
        const Look plain = lookOf(*dialog.cancelButton());
        for (QPushButton* button : {dialog.renameButton(), dialog.cancelButton()}) {
            SCOPED_TRACE(button->text().toStdString());
            ASSERT_TRUE(button->isEnabled());
            const Look enabled = lookOf(*button);
            // The dialog disables Rename itself while the name is empty.
            if (button == dialog.renameButton())
                dialog.setText(QString());
            else
                button->setEnabled(false);
            ASSERT_FALSE(button->isEnabled());
            const Look disabled = lookOf(*button);
            EXPECT_FALSE(isNear(QColor(disabled.ink), QColor(enabled.ink)))
                << std::hex << disabled.ink << " drawn like enabled " << enabled.ink;
            EXPECT_FALSE(isNear(QColor(disabled.ink), QColor(plain.ink))) << std::hex << disabled.ink << " drawn like Cancel";
            EXPECT_TRUE(isNear(QColor(disabled.ink), over(disabledText, QColor(disabled.background)), 12))
                << std::hex << disabled.ink << " on " << disabled.background;
            dialog.setText(QStringLiteral("Alpha"));
            button->setEnabled(true);
        }
    }
    WindowStyle::shared().setColorScheme(ColorScheme::light);
}
