// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace pursekin {

class Workspace;

/// What the program knows of the web page view (fWB). The view is the only code that needs Qt WebEngine, whose
/// libraries took about a third of a start-up; it is built as a module of its own that the program loads, and
/// WebEngine with it, when the first page opens.
class WebView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    /// Sets the caption and shows `path` (a local file, or a URL).
    virtual void SetSource(const QString& path, const QString& caption) = 0;
    /// The name the "Save as PDF" dialog suggests, without ".pdf"; the caption when none is set.
    virtual void setPdfName(const QString& name) = 0;
    /// Gives the keyboard focus to the page itself.
    virtual void focusPage() = 0;

    using Factory = WebView* (*)(Workspace& workspace);
    /// Called by the view's own code as it is loaded: by the module when the program loads it, at start-up where
    /// the view is linked in (the tests).
    static void setFactory(Factory factory);
    /// A new view, loading the module first when no view has been made yet; nullptr with `error` saying why when
    /// the module cannot be loaded.
    static WebView* create(Workspace& workspace, QString& error);
};

} // namespace pursekin
