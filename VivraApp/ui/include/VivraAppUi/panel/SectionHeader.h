#pragma once

#include <QWidget>

class QLabel;

// A section title centred between two sparkles, in the foreground colour of its parent's palette.
// The caller localises the title; it is shown unchanged in case.
class SectionHeader : public QWidget {
    Q_OBJECT

public:
    explicit SectionHeader(const QString& title, QWidget* parent = nullptr);

    QString title() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QLabel* m_leadingSparkle;
    QLabel* m_title;
    QLabel* m_trailingSparkle;
};
