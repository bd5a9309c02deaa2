#pragma once

#include "VivraAppUi/controls/PrimaryButtonStyle.h"

#include <memory>

class QMenu;

class SpringValue;

// One preset of the list: its title and, for a preset in use, a check mark (full for the preset of
// this page's screen, faint for the other screen's). A user-defined row also offers "Rename" and
// "Delete": dragged sideways (Rename leading, Delete trailing), through its context menu, and with
// F2 and the Delete key. Main thread only.
class PresetRow : public PrimaryButtonStyle {
    Q_OBJECT

public:
    static constexpr int kHorizontalInset = 16;
    static constexpr int kActionWidth = 84;

    PresetRow(const QString& name, bool isUserDefined, QWidget* parent = nullptr);

    const QString& name() const { return m_name; }
    bool isUserDefined() const { return m_isUserDefined; }
    QString title() const { return text(); }
    void setTitle(const QString& title);

    // 0: no check mark; otherwise its opacity. Animated with the page's spring.
    void setCheckmarkOpacity(double opacity, bool animated);
    double checkmarkOpacity() const;
    double checkmarkTarget() const { return m_checkTarget; }

    // Why Rename, or Delete, is unavailable for this row (a preset in use cannot be deleted; one
    // this user cannot change can be neither); empty where it is available.
    void setRefusals(const QString& renameRefusal, const QString& deleteRefusal);
    bool isRenamable() const { return m_renameRefusal.isEmpty(); }
    bool isDeletable() const { return m_deleteRefusal.isEmpty(); }
    const QString& renameRefusal() const { return m_renameRefusal; }
    const QString& deleteRefusal() const { return m_deleteRefusal; }

    // How far the row is dragged open: positive shows Rename, negative Delete.
    double swipeOffset() const;
    void closeSwipe(bool animated = true);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The context menu of a user-defined row: Rename and Delete, each disabled with its reason
    // under it where it is refused. Null for a built-in row.
    std::unique_ptr<QMenu> makeContextMenu();

signals:
    void renameRequested(const QString& name);
    void deleteRequested(const QString& name);
    // Up, Down, Home, End, Page Up or Page Down pressed on the row; the list moves the focus.
    void focusMoveRequested(int key);
    // A drag has begun to reveal the row's actions.
    void swipeStarted();

protected:
    void paintLabel(QPainter& painter, const QRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    static QString actionsHint();
    void setSwipeTarget(double offset, bool animated);
    SpringValue* springFor(SpringValue*& spring, double value);
    void paintActions(QPainter& painter);

    const QString m_name;
    const bool m_isUserDefined;
    QString m_renameRefusal;
    QString m_deleteRefusal;
    double m_checkTarget = 0;
    double m_swipeTarget = 0;
    // Springs exist only for rows that have animated, so a long list stays light.
    SpringValue* m_check = nullptr;
    SpringValue* m_swipe = nullptr;
    QPointF m_pressPos;
    double m_pressOffset = 0;
    bool m_isSwiping = false;
};
