#pragma once
// Panels, splitters, images and the animation control.
//
// Events: a splitter fires OnMoved after the user dragged it; an animation fires OnStart when
// it starts playing and OnStop when it stops (Active set in code included). Panels and images
// fire only the control events.
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace kv {

class TBitmap;

namespace ExtCtrlsTypes {
Q_NAMESPACE

/// How a bevel is cut into the surface.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
Q_ENUM_NS(TBevelCut)

/// The system's stock animations.
enum TCommonAVI {
    aviNone, aviFindFolder, aviFindFile, aviFindComputer, aviCopyFiles, aviCopyFile, aviRecycleFile,
    aviEmptyRecycle, aviDeleteFile
};
Q_ENUM_NS(TCommonAVI)

} // namespace ExtCtrlsTypes
using namespace ExtCtrlsTypes;

/// A container with an outer and an inner bevel around a border, and a caption in its middle.
class TCustomPanel : public TCustomControl {
    Q_OBJECT
public:
    /// 185 x 41, raised outer bevel, caption centred.
    explicit TCustomPanel(TComponent* AOwner);

    std::string Caption() const { return GetText(); }
    void SetCaption(const std::string& value) { SetText(value); }
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut value);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut value);
    int BevelWidth() const { return bevelWidth_; }
    /// At least 1.
    void SetBevelWidth(int value);
    /// The space between the bevels, in the panel's colour.
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);
    /// bsSingle draws a one-pixel window frame around everything.
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);

protected:
    void Paint() override;
    /// The frame, the bevels and the border are not part of the aligned area.
    void AdjustClientRect(TRect& rect) const override;
    void TextChanged() override;
    void FontChanged() override;

private:
    void FrameChanged();

    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TFormBorderStyle borderStyle_ = bsNone;
    TAlignment alignment_ = taCenter;
};

class TPanel : public TCustomPanel {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(kv::TBevelCut BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(kv::TBevelCut BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(kv::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(kv::TAlignment Alignment READ Alignment WRITE SetAlignment)
public:
    explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

/// A bar between two aligned controls that the user drags to resize the one before it.
class TSplitter : public TGraphicControl {
    Q_OBJECT
    Q_PROPERTY(int MinSize READ MinSize WRITE SetMinSize)
    Q_PROPERTY(bool Beveled READ Beveled WRITE SetBeveled)
    Q_PROPERTY(kv::TNotifyEvent OnMoved MEMBER OnMoved)
public:
    /// 3 pixels wide, aligned to the left, with the horizontal split cursor.
    explicit TSplitter(TComponent* AOwner);

    /// The smallest size the resized control keeps.
    int MinSize() const { return minSize_; }
    void SetMinSize(int value) { minSize_ = std::max(1, value); }
    bool Beveled() const { return beveled_; }
    void SetBeveled(bool value);
    /// The control the splitter resizes: the visible one aligned to the same side that touches
    /// the splitter on the side it is aligned to; nullptr when none.
    TControl* ResizedControl() const;

    TNotifyEvent OnMoved;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    int minSize_ = 30;
    bool beveled_ = false;
    TControl* dragged_ = nullptr;
    TPoint downAt_;
    bool moved_ = false;
};

/// A picture held by an image: a bitmap, read from files or form descriptions.
class TPicture : public TPersistent {
    Q_OBJECT
public:
    explicit TPicture(std::function<void()> changed = {});
    ~TPicture() override;

    /// The bitmap (empty when the picture is).
    TBitmap* Bitmap() const { return bitmap_.get(); }
    void SetBitmap(const TBitmap* value);
    int Width() const;
    int Height() const;
    /// Reads a picture file; raises EInvalidGraphic, leaving the picture unchanged.
    void LoadFromFile(const std::string& fileName);
    /// Copies a picture or a bitmap; nullptr empties the picture.
    void Assign(const TPersistent* source) override;
    /// "Data" of a form description: the picture class name (a length byte and the name), then
    /// for "TBitmap" a 4-byte length and the BMP file bytes.
    bool ReadBinaryProperty(const std::string& name, const std::vector<uint8_t>& data) override;

private:
    std::unique_ptr<TBitmap> bitmap_;
    std::function<void()> changed_;
};

/// Shows a picture: at its top-left, centred, or stretched to the control.
class TImage : public TGraphicControl {
    Q_OBJECT
    Q_PROPERTY(kv::TPicture* Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
public:
    /// 105 x 105, empty.
    explicit TImage(TComponent* AOwner);
    ~TImage() override;

    TPicture* Picture() const { return picture_.get(); }
    void SetPicture(const TPicture* value) { picture_->Assign(value); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    bool Center() const { return center_; }
    void SetCenter(bool value);
    /// Leaves the bitmap's transparent colour out.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    /// Takes the picture's size whenever the picture changes.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    /// Where the picture is drawn in the client area.
    TRect DestRect() const;

protected:
    void Paint() override;

private:
    void PictureChanged();

    std::unique_ptr<TPicture> picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool transparent_ = false;
    bool autoSize_ = false;
};

/// Plays one of the system's stock animations (CommonAVI) while Active.
class TAnimate : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(kv::TCommonAVI CommonAVI READ CommonAVI WRITE SetCommonAVI)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(int Repetitions READ Repetitions WRITE SetRepetitions)
    Q_PROPERTY(kv::TNotifyEvent OnStart MEMBER OnStart)
    Q_PROPERTY(kv::TNotifyEvent OnStop MEMBER OnStop)
public:
    explicit TAnimate(TComponent* AOwner);
    ~TAnimate() override;

    bool Active() const { return active_; }
    /// Plays (true) or stops (false). Playing without an animation raises EInvalidOperation
    /// "Cannot open AVI". Read from a form description it takes effect once loaded.
    void SetActive(bool value);
    TCommonAVI CommonAVI() const { return commonAVI_; }
    /// Chooses the animation; it stops and shows its first frame. With AutoSize the control
    /// takes the frame size.
    void SetCommonAVI(TCommonAVI value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Center() const { return center_; }
    void SetCenter(bool value);
    /// Leaves the background of the frames in the parent's colour (else white).
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    /// How many times Active plays the animation; 0 repeats it until stopped.
    int Repetitions() const { return repetitions_; }
    void SetRepetitions(int value) { repetitions_ = std::max(0, value); }

    int FrameCount() const;
    int FrameWidth() const;
    int FrameHeight() const;
    /// The frame shown now.
    int FrameIndex() const { return frame_; }
    /// The time between two frames in milliseconds.
    int FrameInterval() const;
    /// Plays frames from to to (inclusive), count times (0: until stopped).
    void Play(int from, int to, int count);
    /// Stops at the frame shown.
    void Stop();
    /// Shows the frame without playing.
    void Seek(int frame);
    /// Moves to the next frame as the timer does (for tests and single-stepping).
    void StepFrame();

    TNotifyEvent OnStart;
    TNotifyEvent OnStop;

protected:
    QWidget* CreatePeer(QWidget* parentWidget) override;
    void Loaded() override;

private:
    friend class AnimatePeer;
    void PaintFrame(QWidget& widget);
    void ApplyAutoSize();

    bool active_ = false;
    bool activeAfterLoading_ = false;
    TCommonAVI commonAVI_ = aviNone;
    bool autoSize_ = true;
    bool center_ = true;
    bool transparent_ = true;
    int repetitions_ = 0;
    int frame_ = 0;
    int from_ = 0;
    int to_ = 0;
    int playsLeft_ = 0;
    std::unique_ptr<QTimer> timer_;
};

} // namespace kv
