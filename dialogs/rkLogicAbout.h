#pragma once

#include <string>

#include "dialogs/rkLogicDialog.h"

// "About": the program's name, its version and who makes it; OK and Esc close it.
class rkLogicAbout : public rkLogicDialog {
public:
    static constexpr const char* kMakerAddress = "https://korvel.example";

    // A front end whose program carries a version resource shows that one; the build's own
    // version stands in elsewhere.
    explicit rkLogicAbout(rkDialogView& view, std::string version = versionText());

    void onInit() override;

    // The version this build carries, as four dot-separated numbers.
    static std::string versionText();

private:
    std::string version_;
};
