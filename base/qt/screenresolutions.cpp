// Resolution labels for the combo boxes of the settings and app-builder dialogs.
#include "base/qt/screenresolutions.h"

#include <QComboBox>
#include <QIcon>
#include <numeric>

namespace {

QString resolutionLabel(const ScreenResolution& r) {
    int divisor = std::gcd(r.width, r.height);
    int a = r.width / divisor;
    int b = r.height / divisor;
    if (b == 5) {  // 8:5 reads as 16:10
        a *= 2;
        b *= 2;
    }
    return QString("%1x%2 (%3:%4)").arg(r.width).arg(r.height).arg(a).arg(b);
}

}  // namespace

void fillResolutionCombo(QComboBox* combo) {
    for (const ScreenResolution& r : screenResolutions)
        combo->addItem(QIcon(), resolutionLabel(r));
    combo->setCurrentIndex(defaultScreenMode);
}
