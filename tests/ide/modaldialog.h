// Drives a modal dialog the way a user does: the test's actions run once the dialog shows,
// and a dialog they leave open is reported and closed, so no test hangs in its loop.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

// run() opens the dialog modally (exec, or an operation that calls it) and its answer is
// returned; user() acts while the dialog shows and must end it.
template <typename Run>
auto whileShown(QDialog& dialog, const std::function<void()>& user, Run run) {
    auto returned = std::make_shared<bool>(false);
    bool shown = false;
    QTimer::singleShot(0, &dialog, [&, returned] {
        shown = dialog.isVisible();
        user();
        // Checks this opening only: a later one may be showing by then.
        QTimer::singleShot(0, &dialog, [&dialog, returned] {
            if (!*returned && dialog.isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dialog.reject();
            }
        });
    });
    auto answer = run();
    *returned = true;
    EXPECT_TRUE(shown);
    return answer;
}
