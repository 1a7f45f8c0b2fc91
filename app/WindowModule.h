#pragma once
// WindowModule: the presenters that draw, loaded when a run first needs one. The window, its GL
// renderer, sound device and game controller (app/window/GlPresenter.h) are built as the module
// discwalk-window.so next to the executable, and only a run that draws (a window, headless
// screenshots) opens it, so a headless run loads no window, GL or audio library.
//
// The module is opened once and stays loaded until the process ends: the devices it puts into
// the world's services are destroyed with the world, after the presenter.

#include <memory>
#include <string>

#include "app/run/Presenter.h"

/// The PresenterFactory of the executable: the module's presenter, or null with `error` saying
/// why the module or its window cannot be opened.
std::unique_ptr<Presenter> OpenModulePresenter(GameHost& host, const RunOptions& options,
                                               bool window, std::string& error);
