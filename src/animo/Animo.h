#pragma once

#include <QWidget>

class QLabel;
class QMovie;

// The animated picture control. Picture1 (never shown) learns the picture's size, the control takes
// that size, and WebBrowser1, which fills the control, plays the picture once Show reveals it.
//
// Hosts reach the members late-bound through the meta-object: by name, or by the dispatch ids listed
// in the class information through the library's DispInvoke. A member that returns false has raised
// an error; errorString says which.
class Animo : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("0x60030000", "OpenGiffile")
    Q_CLASSINFO("0x60030001", "Show")
    Q_CLASSINFO("0x60030003", "ShowAboutBox")
    Q_PROPERTY(QString errorString READ errorString)

public:
    explicit Animo(QWidget *parent = nullptr);
    ~Animo() override;

    // How many controls are alive in this process; the library may be unloaded only at zero.
    static int liveCount();

    QString errorString() const;
    QSize sizeHint() const override;

    // Takes the picture's size, writes the temporary pages and loads the picture into the hidden display.
    // A picture that cannot be loaded fails before any page is written.
    Q_INVOKABLE bool OpenGiffile(const QString &PathtoGiffile);
    Q_INVOKABLE void Show();
    Q_INVOKABLE void ShowAboutBox();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool fail(const QString &error);

    QLabel *Picture1;
    QLabel *WebBrowser1;
    QMovie *m_movie;
    QString m_errorString;
};
