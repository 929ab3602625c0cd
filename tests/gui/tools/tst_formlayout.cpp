/*
 * Checks FormLayout's alignment and centring helpers against exact geometries on the window and
 * its three child controls. init rebuilds the window and controls before each slot, so every slot
 * starts from the same geometries. Within a slot each step works on the positions left by the step
 * before it.
 */
#include "gui/tools/FormLayout.h"

#include <QWidget>
#include <QtTest>

// The placement procedures on a bare window of 400 x 300 with three controls.
class FormLayoutTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    QWidget *a = nullptr, *b = nullptr, *c = nullptr;

    // Creates a child of the current window with the given geometry. The window owns it, so
    // replacing m_window in the next init deletes the previous three controls.
    QWidget *control(const QRect &geometry)
    {
        auto *widget = new QWidget(m_window.get());
        widget->setGeometry(geometry);
        return widget;
    }

private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 300);
        a = control({10, 20, 50, 30});
        b = control({70, 80, 100, 40});
        c = control({200, 5, 30, 10});
    }

    void alignments()
    {
        // Trace: with the first argument true, b and c take a's x of 10 and width of 50 and keep
        // their own y and height.
        FormLayout::AlignControlsLeft(true, a, {b, c});
        QCOMPARE(b->geometry(), QRect(10, 80, 50, 40));
        QCOMPARE(c->geometry(), QRect(10, 5, 50, 10));
        // With false only the top is copied: b's y becomes a's 20, and its x and size stay as they
        // were.
        FormLayout::AlignControlsTop(false, a, {b});
        QCOMPARE(b->geometry(), QRect(10, 20, 50, 40));
        FormLayout::CenterControlRelativeVertical(b, c);
        // c is centred against b's box: b's top of 20 plus half the height difference, (40 - 10) /
        // 2 = 15, gives 35.
        QCOMPARE(c->y(), 20 + (40 - 10) / 2);
        FormLayout::CenterControlHorizontal(c);
        // The expected (400 - 50) / 2 uses a width of 50, which c received in the first left
        // alignment.
        QCOMPARE(c->x(), (400 - 50) / 2);
    }

    void rowsAndStacks()
    {
        // The row totals 200 of the 400 width, leaving 100 on each side. a starts at 100, b at 100
        // + 50 + 10 = 160 and c at 160 + 100 + 10 = 270, and all three end at y 20.
        FormLayout::CenterControlsHorizontal(10, true, {a, b, c}); // 50 + 100 + 30 + 2 * 10 = 200
        QCOMPARE(a->geometry(), QRect(100, 20, 50, 30));
        QCOMPARE(b->geometry(), QRect(160, 20, 100, 40));
        QCOMPARE(c->geometry(), QRect(270, 20, 30, 10));
        // The stack of 75 in a height of 300 leaves (300 - 75) / 2 = 112 above a. b sits at 112 +
        // 30 + 5 = 147, and both take x 100.
        FormLayout::CenterControlsVertical(5, true, {a, b}); // 30 + 40 + 5 = 75
        QCOMPARE(a->pos(), QPoint(100, 112));
        QCOMPARE(b->pos(), QPoint(100, 147));
        FormLayout::CenterControlsRelativeHorizontal(b, 0, {c}); // under b: 100 + (100 - 30) / 2
        QCOMPARE(c->x(), 135);
        // Trace: b's width becomes a's 50 and b sits at 100 + 50 + 7 = 157. c follows at 157 + 50
        // + 7 = 214.
        FormLayout::SetHorizontalDistance(7, false, true, {a, b, c});
        QCOMPARE(b->geometry(), QRect(157, 147, 50, 40));
        QCOMPARE(c->x(), 214);
    }
};

QTEST_MAIN(FormLayoutTest)
#include "tst_formlayout.moc"
