#pragma once

#include <QWidget>

// The picture strip at the left of the splash and the about box: the product's colours with its
// initial, drawn rather than loaded so that no picture file can go missing.
class PictureStrip : public QWidget {
    Q_OBJECT
public:
    explicit PictureStrip(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {96, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
