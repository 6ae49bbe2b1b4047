#pragma once

#include <QLabel>

// A status text that gives way when the window is narrow: it shrinks below its text, draws
// the text cut with "…" and shows the whole text as its tooltip meanwhile.
class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
    // Whether the text is drawn cut at the current width.
    bool elided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
