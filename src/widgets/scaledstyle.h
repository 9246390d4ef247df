#pragma once
// The application's style with check-box and radio-button indicators grown by a scale
// factor. A control of a window that grows gets a larger font, so its text grows; its
// indicator is drawn from the style's metrics, which do not. Set on such a control with
// QWidget::setStyle.

#include <QProxyStyle>

namespace kv {

class ScaledIndicatorStyle : public QProxyStyle {
  public:
    // Wraps a style of the application's kind (made on first use); `parent` owns this
    // object, and must outlive every widget that uses it.
    explicit ScaledIndicatorStyle(QObject* parent = nullptr);

    // 1 draws the indicators at the application style's size.
    void setScale(double scale) { scale_ = scale; }
    double scale() const { return scale_; }

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

  private:
    double scale_ = 1.0;
};

} // namespace kv
