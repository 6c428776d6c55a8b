#pragma once
// The line under the map: the one place, besides the instruction boxes, where the program
// speaks to the user. It alone sets the line's words and whether it shows, so that which
// message wins is decided here, and it tells assistive technologies when the words change.
// Through the accessibility bus the line is a notification whose name and text are what is
// said: each message said shows it anew, which screen readers speak, the same words said again
// included; every change of the words raises the name and text change events.
//
// Three layers, the first non-empty one shown:
//   the pointer's reading  while the pointer is over a map or a view (setPointerReading);
//   a passing message      for a few seconds, or until the pointer moves (sayBriefly);
//   the standing message   until the user's next action (say, guide, clear).
// What is said answers what the user just did, often with the pointer resting on a map: it
// goes in front of the pointer's reading until the pointer moves.
// The reading shows on a plain label of the line's look laid over it: a notification shown
// with the coordinates would have screen readers speak them whenever the pointer enters a map.
// A hint that arrives behind the reading is announced then, and shows once the pointer leaves.

#include <QObject>
#include <QString>

class Controls;
class QLabel;
class QTimer;

class NoticeLine : public QObject {
public:
    explicit NoticeLine(Controls& controls);

    // Replaces the standing message: what the program has to say about the user's last action
    // (a refusal, a load, the result's figures).
    void say(const QString& text);
    // A hint of what to do next: shown only when nothing was said since the user's last
    // action, so that it never hides the explanation of what just went wrong.
    void guide(const QString& text);
    // The user acted: the standing message goes, and hints may speak again.
    void clear();

    // Shows `text` over the standing message for kBriefMs, or until the pointer moves over a
    // map or a view; then the standing message comes back by itself.
    void sayBriefly(const QString& text);
    static constexpr int kBriefMs = 4000;

    // What the pointer is over (its coordinates), or an empty text when it left the boxes.
    // Moving the pointer ends a passing message.
    void setPointerReading(const QString& text);

    // The words on the line now; empty when the line is hidden.
    QString text() const { return shown_; }
    bool shown() const { return !shown_.isEmpty(); }

private:
    void endBrief();
    // Shows the layers as they are now; `announce`: something was just said, which screen
    // readers are told of even when its words are those already on the line.
    void publish(bool announce = false);

    Controls& controls_;
    QTimer* briefTimer_;
    QLabel* reading_; // the pointer's reading, in front of the line
    QString standing_;
    QString brief_;
    QString pointer_;
    QString shown_;
    QString said_; // the line's own words: the passing or the standing message
    bool saidSinceAction_ = false;
    bool pointerStale_ = false; // something was said since the pointer last moved
};
