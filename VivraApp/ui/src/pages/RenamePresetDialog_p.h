#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Rename Preset": the new title in a text field, Cancel, and Rename, which stays disabled while
// the field is empty. Rename only asks; the page closes the dialog once the preset is saved, or
// shows why it could not be in the dialog. Main thread only.
class RenamePresetDialog : public QDialog {
    Q_OBJECT

public:
    // The window title's room beside the title bar's buttons, and the field's room in characters.
    static constexpr int kTitleBarRoom = 128;
    static constexpr int kFieldCharacters = 28;

    explicit RenamePresetDialog(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void showError(const QString& message);
    QString errorText() const;

    QLineEdit* lineEdit() const { return m_field; }
    QPushButton* renameButton() const { return m_rename; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void renameRequested(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    QLabel* m_message;
    QLineEdit* m_field;
    QLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_rename;
};
