#pragma once

#include <QFont>
#include <QWidget>

#include <optional>

class QLabel;
class QLayout;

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

// The product and version labels of the splash and the about box, centred; the product name in
// bold 21-pixel type of `productFont`, or of the label's own font when none is given.
void MakeProductLabels(QWidget* parent, QLabel** product, QLabel** version,
                       const std::optional<QFont>& productFont = std::nullopt);

// Lays out the splash or the about box: the picture strip at the left and `text` beside it,
// taking the rest of the width.
void LayOutBesidePictureStrip(QWidget* window, QLayout* text);
