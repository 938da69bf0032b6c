#pragma once
// Images: pictures loaded by name from the resources folder or from a file,
// file-type icons, resizing, drawing, and the greyed and darkened variants
// that state images keep beside their base image.
//
// An image may hold several representations (the same picture at several
// pixel sizes, some drawn only when first needed); its size is that of the
// first or the one it was made with. Holders share an image the
// way retained references do: copying a holder retains, destroying releases.

#include "foundation/text/LString.h"
#include "graphics/LGraphicsTypes.h"

class LBitmap;
class LPaintContext;
struct LImageHandle;

// The colour the icon theme's symbolic pictures ("...-symbolic", one colour
// on transparency) are drawn in wherever the program draws them: null keeps
// their own colour, made for light backgrounds. The dark-theme choice sets
// it; any thread.
void LSetSymbolicPictureColor(const LRGBColor* color);

class LGuiCocoaImage {
public:
    LImageHandle* image = nullptr;  // retained; none when empty

    LGuiCocoaImage() = default;
    LGuiCocoaImage(const LGuiCocoaImage& other);
    LGuiCocoaImage& operator=(const LGuiCocoaImage& other);
    ~LGuiCocoaImage();

    bool IsEmpty() const { return image == nullptr; }
    // Releases the held image.
    void Release();

    // True when an image was read; the old image is released first.
    bool LoadFromFile(const char* path);
    // "<resources>/tiff/<name>.tiff", else the icns, the png, the svg form,
    // else the icon theme's picture of the name (LoadThemePicture); false
    // (the old image kept) when none exists.
    bool LoadFromResourceFolders(const char* name);
    // "<resources>/<type>/<name>.<type>" for the first existing type of
    // "cur", "icns", "tiff", "png", "jpg", "svg", else the icon theme's
    // picture of the name; false (the old image kept) when none exists.
    bool LoadResource(const char* name);
    // The icon theme's picture that the picture table gives the name, 32
    // points; false (the old image kept) for a name the table does not send
    // to the theme or a theme without the picture.
    bool LoadThemePicture(const char* name);
    // The image size truncated to ints (0 x 0 when empty).
    void GetSize(int* width, int* height) const;
    // The number of representations.
    int GetRepresentationCount() const;
    // A new image of the second picture's representation (when given) and
    // then the main picture's; nothing without a main picture.
    void SetFromCGImages(LBitmap* main, LBitmap* second);
    // Redraws the image into one representation of width x height pixels;
    // false without an image or for a size of 0 or below.
    bool ResizeTo(int width, int height);
    // Draws the `source` part (all of it when empty) into `destination` at
    // the alpha, over what is there.
    void DrawInContext(LGraphicsPort* port, const LRectD& destination, const LRectD& source, float alpha) const;
    // The whole image into the rectangle at alpha 1.0.
    void Draw(LGraphicsPort* port, int x, int y, int width, int height) const;
    // At its own size.
    void DrawAt(LGraphicsPort* port, int x, int y) const;
    // The (sx, sy, sw, sh) part of the image scaled into (dx, dy, dw, dh) of
    // the context at alpha 1.0; the whole image when the part is all of it.
    // Nothing without a picture.
    void DrawScaled(LPaintContext* context, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const;
    // The whole image into the rectangle of the context at the alpha;
    // nothing without a picture.
    void DrawAlpha(LPaintContext* context, int x, int y, int width, int height, float alpha) const;
};

// Releases the image a holder keeps and leaves it empty; nothing for none.
inline void LReleaseAndNil(LGuiCocoaImage* holder) {
    if (holder) holder->Release();
}

class LGuiImage : public LGuiCocoaImage {};
class LGuiJPG : public LGuiCocoaImage {};

// An icon: an image and its width in whole points (0 without an image).
class LGuiIcon {
public:
    LGuiCocoaImage image;
    int size = 0;

    bool LoadFromResourceFolders(const char* name);
    // Empties the icon, then loads the number written "%d".
    bool LoadNumber(int number);
    // The same: the resource of the number replaces the icon.
    bool LoadResourceId(int number) { return LoadNumber(number); }
    // The file itself when it is an image; otherwise the desktop's icon for
    // the type its extension names, or a document icon of our own. The size
    // is not set here.
    bool LoadForFile(const char* path);
    // LoadResource of the number, then ResizeTo.
    bool LoadResourceSized(int number, int width, int height);
    // ResizeTo when an image is held.
    bool ResizeIfLoaded(int width, int height);
};

// A picture with the variants drawn for its states.
class LGuiStateImage {
public:
    LGuiCocoaImage image;
    LGuiCocoaImage greyed;
    LGuiCocoaImage base;
    LGuiCocoaImage darkened;

    // True when an image is already held; else loads the resource of the
    // number and, when loaded, rebuilds the variants.
    bool LoadResourceOnce(int number);
    // True when an image is already held; else takes the given image and
    // rebuilds the variants (false when it is empty).
    bool SetImageOnce(const LGuiCocoaImage& source);
    // base = the image; the greyed, then the darkened variant from it.
    void RebuildVariants();
    // The variants of the loaded image: dimmed for disabled drawing and
    // darkened for pressed drawing. False (nothing built) without an image.
    bool Build();
};

// The hot spot of a Windows cursor file (type 2, at least one image): the
// first directory entry's hot-spot fields. False when the file is missing,
// cannot be locked within 3 s, or is not a cursor file.
bool LReadCursorHotSpot(const char* path, int* x, int* y);

// The greyed variant: every representation through the colour matrix (grey
// 0.3, 0.59, 0.11 at half opacity), or on systems before 10.15 through the
// colour controls (saturation 0.5, brightness 0, contrast 0.6).
void LMakeGreyedImage(const LGuiCocoaImage& source, LGuiCocoaImage* output);
// The darkened variant: colour controls with saturation 0.25, brightness
// -0.35, contrast 0.25.
void LMakeDarkenedImage(const LGuiCocoaImage& source, LGuiCocoaImage* output);

// The folder the images are looked up in: the resources folder
// (LGetResourcesPath).
bool LGetImageResourcesFolder(LShortString& folder);
// Test hook: another images folder from now on (null: the installed one).
void LSetImageResourcesFolderForTesting(const char* folder);
