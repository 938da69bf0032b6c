/*
 * Loads, keeps and draws pictures through reference-counted handles that several holders can
 * share. A handle has drawn pictures plus a list of pictures left for later, each a width and a
 * function that draws it; asking for a width moves entries from the second list to the first until
 * the best match is there. Loading tries the resource files and then the icon theme, and drawing
 * turns the destination size into a device width and picks a picture by it. Symbolic pictures are
 * kept in their own colour and coloured when requested, so resizing and the greyed and darkened
 * variants carry the symbolic flag along instead of a colour.
 */
#include "graphics/LGuiImage.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPalette>
#include <QPainter>
#include <QString>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "foundation/files/LBundle.h"
#include "foundation/files/LFileLock.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/system/LSystemVersion.h"
#include "graphics/LPictureTable.h"
#include "graphics/bitmap/LBitmap.h"
#include "graphics/qt/LIconTheme.h"
#include "graphics/qt/LImageFilters.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"

// --- Shared image handles --------------------------------------------------------

LImageHandle* LImageHandleCreate(std::vector<QImage> representations) {
    // Null pictures go first, so that a file that could not be read gives no handle at all and the
    // size below comes from a picture that exists.
    representations.erase(std::remove_if(representations.begin(), representations.end(),
                                         [](const QImage& image) { return image.isNull(); }),
                          representations.end());
    if (representations.empty()) return nullptr;
    auto* handle = new LImageHandle;
    // One pixel format for the stored pictures; RenderLaterPicture converts to the same one, so
    // code that reads representations need not check the format.
    for (QImage& image : representations) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The first picture sets the logical size, so the order of the list matters: 32 pixels first
    // and 64 second gives a 32-point image with a sharper form. The size must be read before the
    // list is moved away.
    handle->size = QSizeF(representations.front().size());
    handle->representations = std::move(representations);
    return handle;
}

// The size has to be given, because nothing has been drawn yet that could supply it. Null for an
// empty list.
LImageHandle* LImageHandleCreateLater(std::vector<LLaterPicture> later, QSizeF size) {
    if (later.empty()) return nullptr;
    // LImageHandleRenderFor scans from the front for the first width that is large enough and
    // relies on this ascending order. Equal widths keep the caller's order, so the caller's first
    // choice is drawn first.
    std::stable_sort(later.begin(), later.end(),
                     [](const LLaterPicture& a, const LLaterPicture& b) { return a.width < b.width; });
    auto* handle = new LImageHandle;
    handle->size = size;
    handle->later = std::move(later);
    return handle;
}

namespace {

// Draws the picture left for later at `index` and keeps it unless it is
// null or of a size already there.
void RenderLaterPicture(const LImageHandle& image, std::size_t index) {
    // The function is taken out and its entry erased before it runs. The list therefore gets
    // shorter on each call, even when the picture turns out null or a duplicate, and that is what
    // ends the loops that call this.
    const std::function<QImage()> render = std::move(image.later[index].render);
    image.later.erase(image.later.begin() + std::ptrdiff_t(index));
    const QImage picture = render();
    if (picture.isNull()) return;
    for (const QImage& kept : image.representations)
        if (kept.size() == picture.size()) return;
    image.representations.push_back(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

}  // namespace

// Makes sure the best picture for the width is drawn, and as few others as possible. With 16, 32
// and 64 left for later and a width of 20, the 32 is drawn; on the next pass the 64 cannot beat
// it, so the 16 and the 64 stay undrawn. If the 32 came out only 16 wide, the loop would go on to
// the 64.
void LImageHandleRenderFor(const LImageHandle& image, double deviceWidth) {
    // A picture left for later is at most as wide as asked for: the one asked
    // for the narrowest width from deviceWidth up may be narrower than the
    // narrowest wide-enough one drawn, and none asked for less can be.
    while (!image.later.empty()) {
        // The narrowest drawn picture that is wide enough, 0 when there is none.
        int drawn = 0;
        for (const QImage& picture : image.representations)
            if (picture.width() >= deviceWidth && (drawn == 0 || picture.width() < drawn)) drawn = picture.width();
        // The first entry left for later whose nominal width is enough; the end of the list when
        // none is.
        std::size_t next = 0;
        while (next < image.later.size() && image.later[next].width < deviceWidth) ++next;
        if (next == image.later.size() || (drawn > 0 && image.later[next].width >= drawn)) {
            // None wide enough: the widest of them all, so every one.
            if (drawn == 0)
                while (!image.later.empty()) RenderLaterPicture(image, 0);
            return;
        }
        RenderLaterPicture(image, next);
    }
}

// Draws whatever is still left for later, narrowest first, so the result is complete but may cost
// many file reads. The reference points into the handle and lasts no longer than it does.
const std::vector<QImage>& LImageAllRepresentations(const LImageHandle& image) {
    while (!image.later.empty()) RenderLaterPicture(image, 0);
    return image.representations;
}

void LImageHandleRetain(LImageHandle* image) {
    if (image) ++image->references;
}

// The last release deletes the handle together with its drawn pictures and the functions left for
// later. Null is accepted, so empty holders need no check.
void LImageHandleRelease(LImageHandle* image) {
    if (image && --image->references == 0) delete image;
}

namespace {

// 0 while symbolic pictures keep their own colour, else the colour (opaque).
std::atomic<QRgb> gSymbolicColor{0};

// The index of the best representation for the width; the number of
// representations when there are none.
std::size_t BestIndex(const LImageHandle& image, double deviceWidth) {
    // Must come before the search, since it can add pictures and so change both the indices on
    // offer and the best choice.
    LImageHandleRenderFor(image, deviceWidth);
    const std::vector<QImage>& all = image.representations;
    std::size_t best = all.size();
    // The narrowest picture that is wide enough, the earlier one on a tie. With widths 32, 64 and
    // 128, a request for 50 gives the 64.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].width() >= deviceWidth && (best == all.size() || all[i].width() < all[best].width())) best = i;
    if (best != all.size() || all.empty()) return best;
    // Nothing is wide enough, so the widest is taken and scaled up by the caller: a request for
    // 200 from 32, 64 and 128 gives the 128.
    best = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].width() > all[best].width()) best = i;
    return best;
}

// Stands for the picture of an image none of whose pictures could be drawn.
const QImage& NoPicture() {
    // Static because callers return a reference to it, which must outlive the call.
    static const QImage none;
    return none;
}

// The best representation for the width.
const QImage& Best(const LImageHandle& image, double deviceWidth) {
    // The returned reference points into the handle's vector. A later request that draws another
    // picture may reallocate that vector, so use the reference before asking the same image for a
    // different width.
    const std::size_t best = BestIndex(image, deviceWidth);
    return best < image.representations.size() ? image.representations[best] : NoPicture();
}

// The representations of a symbolic picture in a colour, kept in the handle
// until another colour is asked for; pictures drawn later are added as they
// come.
const std::vector<QImage>& Recoloured(const LImageHandle& image, QRgb color) {
    // Entry i here is the coloured form of representation i. Another colour makes the whole list
    // stale; otherwise the loop below only adds what was drawn since the last call, for instance
    // the third when two are already coloured.
    if (image.recolouredFor != color || image.recoloured.size() > image.representations.size()) {
        image.recoloured.clear();
        image.recolouredFor = color;
    }
    while (image.recoloured.size() < image.representations.size())
        image.recoloured.push_back(
            LRecolourSymbolicPicture(image.representations[image.recoloured.size()], QColor::fromRgb(color)));
    return image.recoloured;
}

// Draws a symbolic picture in the application palette's text colour of the
// mode at each request, so a palette change is followed without a new icon.
class LSymbolicIconEngine : public QIconEngine {
public:
    // The engine can outlive the holder it was made from, so it keeps its own reference; a clone
    // takes another one. The const_cast is needed because retaining changes the count in the
    // handle.
    explicit LSymbolicIconEngine(const LImageHandle& image) : image_(const_cast<LImageHandle*>(&image)) {
        LImageHandleRetain(image_);
    }
    ~LSymbolicIconEngine() override { LImageHandleRelease(image_); }
    QIconEngine* clone() const override { return new LSymbolicIconEngine(*image_); }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // The rectangle is in logical units, so the pixmap is requested in device pixels: a 16 x
        // 16 rectangle at ratio 2 asks for 32 x 32 and is drawn back into the 16 x 16.
        const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        const QPalette palette = QGuiApplication::palette();
        // Disabled is the one mode with its own colour; the others share the active text colour.
        const QColor color = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                                           QPalette::WindowText);
        const QImage& best = Best(*image_, size.width());
        if (best.isNull()) return QPixmap();
        // Coloured from the picture's own colours, not from the globally set symbolic colour, and
        // not cached: the palette is read again for each request.
        QImage picture = LRecolourSymbolicPicture(best, color);
        // Keeping the aspect ratio means that a picture that is not square comes out smaller than
        // asked for in one direction.
        if (picture.size() != size)
            picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return QPixmap::fromImage(picture);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

private:
    LImageHandle* image_;  // retained
};

}  // namespace

void LSetSymbolicPictureColor(const LRGBColor* color) {
    // The shift keeps the high byte of a component, so 0xFFFF becomes 0xFF. qRgb sets the alpha to
    // 255, so even black is stored as 0xFF000000 and cannot be mistaken for the 0 that means no
    // colour.
    gSymbolicColor.store(color ? qRgb(color->red >> 8, color->green >> 8, color->blue >> 8) : QRgb(0));
}

const QImage& LImageBestRepresentation(const LImageHandle& image, double deviceWidth) {
    // The index is found first because that may draw new pictures; Recoloured then catches up with
    // the representations, which makes the same index valid in its list.
    const std::size_t best = BestIndex(image, deviceWidth);
    if (best >= image.representations.size()) return NoPicture();
    const QRgb color = gSymbolicColor.load();
    if (image.symbolic && color != 0) return Recoloured(image, color)[best];
    return image.representations[best];
}

// The caller's colour replaces the global one here. The coloured copy is made anew on each call
// and leaves the handle's cache alone.
QImage LImageRepresentationIn(const LImageHandle& image, double deviceWidth, const QColor& foreground) {
    const QImage& best = Best(image, deviceWidth);
    return image.symbolic && !best.isNull() ? LRecolourSymbolicPicture(best, foreground) : best;
}

// A symbolic icon gets an engine that draws at request time and ignores the size given here;
// another picture is fixed now at the representation best for that width.
QIcon LImageIcon(const LImageHandle& image, int size) {
    if (image.symbolic) return QIcon(new LSymbolicIconEngine(image));
    return QIcon(QPixmap::fromImage(LImageBestRepresentation(image, size)));
}

// --- Resources folder --------------------------------------------------------------

namespace {

// Guards gFolderForTesting, which may be set while another thread looks up a picture.
std::mutex gFolderLock;
std::string gFolderForTesting;

// "<folder>/<type>/<name>.<extension>" in a 260-byte buffer; false when it
// does not fit (such a path is never looked at).
bool ResourcePath(LShortString& path, const char* folder, const char* type, const char* name, const char* extension) {
    std::string joined = std::string(folder) + "/" + type + "/" + name + "." + extension;
    // Strictly less leaves a byte for the terminator: with a 260-byte buffer the longest path
    // taken has 259 characters.
    return joined.size() < kLShortStringSize && path.Set(joined.c_str());
}

// The first path of the (type, extension) list that exists.
bool FirstExistingResource(LShortString& found, const char* name, const char* const types[][2], int count) {
    // The order of the list is the priority, and count must not exceed its length. The found path
    // is overwritten at each try, so it means something only when true is returned.
    LShortString folder;
    if (!name || !LGetImageResourcesFolder(folder)) return false;
    for (int i = 0; i < count; ++i)
        if (ResourcePath(found, folder.text, types[i][0], name, types[i][1]) && LFileExists(found.text)) return true;
    return false;
}

// A vector picture at its own size and at two and four times it, for sharp
// drawing on dense screens, each drawn when first needed; null when the file
// gives no size.
LImageHandle* ReadVectorPicture(const QString& path) {
    const QSize size = QImageReader(path).size();
    // The limit applies to the picture's own size; the largest form drawn is four times that, at
    // most 16384 pixels on a side.
    if (!size.isValid() || size.width() > 4096 || size.height() > 4096) return nullptr;
    std::vector<LLaterPicture> pictures;
    for (int scale : {1, 2, 4}) {
        // The function captures the path by value and opens the file afresh when it runs, long
        // after this reader is gone. A 24-pixel-wide picture is entered as 24, 48 and 96 wide. If
        // the file has become unreadable by then, the null result is dropped by
        // RenderLaterPicture.
        pictures.push_back({size.width() * scale, [path, size, scale] {
                                QImageReader reader(path);
                                reader.setScaledSize(size * scale);
                                return reader.read();
                            }});
    }
    return LImageHandleCreateLater(std::move(pictures), QSizeF(size));
}

std::vector<QImage> ReadRepresentations(const char* path) {
    // An unreadable file leaves this empty, which LImageHandleCreate turns into a null handle and
    // LoadFromFile into false.
    std::vector<QImage> images;
    QImageReader reader(QFile::decodeName(path));
    reader.setAutoDetectImageFormat(true);
    // Every picture of a multi-picture file, up to a sane number.
    for (int i = 0; i < 32; ++i) {
        QImage image = reader.read();
        if (image.isNull()) break;
        images.push_back(std::move(image));
        if (!reader.jumpToNextImage()) break;
    }
    return images;
}

}  // namespace

bool LGetImageResourcesFolder(LShortString& folder) {
    {
        // The lock is held just for the test folder and is let go before the installed folder is
        // asked for.
        std::lock_guard<std::mutex> lock(gFolderLock);
        if (!gFolderForTesting.empty()) return folder.Set(gFolderForTesting.c_str());
    }
    return LGetResourcesPath(folder);
}

void LSetImageResourcesFolderForTesting(const char* folder) {
    std::lock_guard<std::mutex> lock(gFolderLock);
    gFolderForTesting = folder ? folder : "";
}

// --- LGuiCocoaImage ------------------------------------------------------------------

LGuiCocoaImage::LGuiCocoaImage(const LGuiCocoaImage& other) : image(other.image) { LImageHandleRetain(image); }

LGuiCocoaImage& LGuiCocoaImage::operator=(const LGuiCocoaImage& other) {
    // Retain comes before release so that assigning a holder to itself works: with a single
    // reference, releasing first would delete the image about to be kept.
    LImageHandleRetain(other.image);
    LImageHandleRelease(image);
    image = other.image;
    return *this;
}

LGuiCocoaImage::~LGuiCocoaImage() { Release(); }

void LGuiCocoaImage::Release() {
    LImageHandleRelease(image);
    image = nullptr;
}

bool LGuiCocoaImage::LoadFromFile(const char* path) {
    // Released before the path is even checked, so after a failure the holder is empty.
    Release();
    if (!path || !*path) return false;
    const QString name = QFile::decodeName(path);
    // The suffix test is case-sensitive. Vector files are drawn later at several scales, while
    // other files are read here in full. The new handle is stored without a retain: the holder
    // takes over its first reference.
    image = name.endsWith(QStringLiteral(".svg")) ? ReadVectorPicture(name) : LImageHandleCreate(ReadRepresentations(path));
    return image != nullptr;
}

bool LGuiCocoaImage::LoadFromResourceFolders(const char* name) {
    static const char* const types[][2] = {{"tiff", "tiff"}, {"icns", "icns"}, {"png", "png"}, {"svg", "svg"}};
    LShortString path;
    // The first file that exists decides the result. If it cannot be read, the call returns false
    // with an empty holder and does not go on to the next type or to the theme.
    if (FirstExistingResource(path, name, types, 4)) return LoadFromFile(path.text);
    return LoadThemePicture(name);
}

bool LGuiCocoaImage::LoadResource(const char* name) {
    static const char* const types[][2] = {{"cur", "cur"}, {"icns", "icns"}, {"tiff", "tiff"},
                                           {"png", "png"}, {"jpg", "jpg"},   {"svg", "svg"}};
    LShortString path;
    if (FirstExistingResource(path, name, types, 6)) return LoadFromFile(path.text);
    return LoadThemePicture(name);
}

bool LGuiCocoaImage::LoadThemePicture(const char* name) {
    const LPictureEntry* entry = LFindPicture(name);
    if (!entry || !entry->themeNames) return false;
    bool symbolic = false;
    std::vector<LLaterPicture> pictures =
        LThemeIconPictures(QString::fromUtf8(entry->themeNames).split(QChar(' '), Qt::SkipEmptyParts), &symbolic);
    if (pictures.empty()) return false;
    Release();
    image = LImageHandleCreateLater(std::move(pictures), QSizeF(32, 32));  // themed pictures are 32 points
    if (!image) return false;
    image->symbolic = symbolic;
    return true;
}

void LGuiCocoaImage::GetSize(int* width, int* height) const {
    *width = image ? int(image->size.width()) : 0;
    *height = image ? int(image->size.height()) : 0;
}

int LGuiCocoaImage::GetRepresentationCount() const {
    if (!image) return 0;
    // Pictures left for later have to be drawn to be counted, since one may turn out null or the
    // same size as another.
    return int(LImageAllRepresentations(*image).size());
}

namespace {

QImage ImageOfBitmap(LBitmap* bitmap) {
    if (!bitmap || !bitmap->IsValid()) return {};
    LBitmap bgra(LPixelFormat::BGRA32, bitmap->width, bitmap->height);
    // A bitmap already in BGRA32 is assigned, another format is converted, so the QImage below can
    // read the pixels in one known layout.
    if (bitmap->format == LPixelFormat::BGRA32 ? !bgra.Assign(*bitmap) : !bgra.Convert(*bitmap)) return {};
    std::uint8_t* pixels = bgra.GetBits();
    if (!pixels) return {};
    // This QImage only borrows the pixels, which go away with the local bitmap at the end of the
    // function; the deep copy gives the result its own.
    return QImage(pixels, bgra.width, bgra.height, qsizetype(bgra.rowBytes), QImage::Format_ARGB32_Premultiplied)
        .copy();
}

}  // namespace

void LGuiCocoaImage::SetFromCGImages(LBitmap* main, LBitmap* second) {
    QImage mainImage = ImageOfBitmap(main);
    // Checked before the release, so the old image stays when there is no usable main picture.
    if (mainImage.isNull()) return;
    std::vector<QImage> representations;
    QImage secondImage = ImageOfBitmap(second);
    // The second picture goes first because the first sets the logical size: a 64-pixel main with
    // a 32-pixel second gives a 32-point image that has a 64-pixel form for dense screens.
    if (!secondImage.isNull()) representations.push_back(secondImage);
    representations.push_back(mainImage);
    Release();
    image = LImageHandleCreate(std::move(representations));
}

bool LGuiCocoaImage::ResizeTo(int width, int height) {
    // At most 2^28 pixels, which 16384 x 16384 just meets. The product is taken in 64 bits because
    // 65536 x 65536 would overflow an int.
    if (!image || width <= 0 || height <= 0 || std::int64_t(width) * height > (std::int64_t(1) << 28)) return false;
    QImage resized(width, height, QImage::Format_ARGB32_Premultiplied);
    if (resized.isNull()) return false;
    resized.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is handed on. Source mode copies the
        // alpha as it is instead of blending it.
        QPainter painter(&resized);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture's own colours: a symbolic one is coloured when drawn.
        painter.drawImage(QRectF(0, 0, width, height), Best(*image, width));
    }
    // Read before Release, which may delete the handle. Other holders of the old image keep it at
    // its old size, as this holder gets a new handle.
    const bool symbolic = image->symbolic;
    Release();
    image = LImageHandleCreate({resized});
    if (image) image->symbolic = symbolic;
    return image != nullptr;
}

void LGuiCocoaImage::DrawInContext(LGraphicsPort* port, const LRectD& destination, const LRectD& source,
                                   float alpha) const {
    if (!image || !port || !port->painter) return;
    QPainter* painter = port->painter;
    // m11 is the painter's horizontal scale: a destination 32 wide at scale 2 asks for a picture
    // 64 wide. Mirrored painters have it negative, hence the absolute value.
    double deviceWidth = destination.width * std::max(std::fabs(painter->worldTransform().m11()), 1e-9);
    const QImage& picture = LImageBestRepresentation(*image, deviceWidth);
    // Source rectangles are in the image's size; the representation may
    // have more pixels.
    QRectF from(0, 0, picture.width(), picture.height());
    if (source.width > 0 && source.height > 0) {
        // Scales from image units to the chosen picture's pixels. For a 32-point image drawn from
        // a 64-pixel picture both are 2, so the source (8, 8, 16, 16) becomes (16, 16, 32, 32).
        double sx = picture.width() / image->size.width(), sy = picture.height() / image->size.height();
        from = QRectF(source.x * sx, source.y * sy, source.width * sx, source.height * sy);
    }
    painter->save();
    // Multiplied, not replaced, so an outer fade still counts: painter opacity 0.5 and alpha 0.5
    // draw at 0.25. The restore below gives the caller its painter state back.
    painter->setOpacity(painter->opacity() * alpha);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(destination.x, destination.y, destination.width, destination.height), picture, from);
    painter->restore();
}

void LGuiCocoaImage::Draw(LGraphicsPort* port, int x, int y, int width, int height) const {
    DrawInContext(port, {double(x), double(y), double(width), double(height)}, {}, 1.0f);
}

void LGuiCocoaImage::DrawAt(LGraphicsPort* port, int x, int y) const {
    int width = 0, height = 0;
    GetSize(&width, &height);
    Draw(port, x, y, width, height);
}

void LGuiCocoaImage::DrawAlpha(LPaintContext* context, int x, int y, int width, int height, float alpha) const {
    if (!image || !context) return;
    DrawInContext(context->port, {double(x), double(y), double(width), double(height)}, {}, alpha);
}

void LGuiCocoaImage::DrawScaled(LPaintContext* context, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                                int sh) const {
    if (!image || !context) return;
    int width = 0, height = 0;
    GetSize(&width, &height);
    if (sx == 0 && sy == 0 && sw == width && sh == height) {
        Draw(context->port, dx, dy, dw, dh);
        return;
    }
    DrawInContext(context->port, {double(dx), double(dy), double(dw), double(dh)},
                  {double(sx), double(sy), double(sw), double(sh)}, 1.0f);
}

// --- Icons -------------------------------------------------------------------

bool LGuiIcon::LoadFromResourceFolders(const char* name) {
    bool loaded = image.LoadFromResourceFolders(name);
    int height = 0;
    // Read even after a failed load, because a failure may have kept the old image; the size then
    // still matches what is held.
    image.GetSize(&size, &height);
    return loaded;
}

bool LGuiIcon::LoadNumber(int number) {
    // Emptied first, unlike in LoadFromResourceFolders, so an unknown number leaves no icon
    // instead of the previous one.
    image.Release();
    size = 0;
    return LoadFromResourceFolders(std::to_string(number).c_str());
}

bool LGuiIcon::LoadResourceSized(int number, int width, int height) {
    // When loading works but resizing fails, the result is false although the image is held at its
    // own size.
    return image.LoadResource(std::to_string(number).c_str()) && image.ResizeTo(width, height);
}

bool LGuiIcon::ResizeIfLoaded(int width, int height) { return image.image && image.ResizeTo(width, height); }

bool LGuiIcon::LoadForFile(const char* path) {
    image.Release();
    size = 0;
    if (!path) return false;
    if (LFileExists(path) && image.LoadFromFile(path)) return true;
    const char* slash = std::strrchr(path, '/');
    // The dot is looked for after the last slash, so a folder's dot does not count: "/a.d/readme"
    // has the extension "", and "/a/b.tar.gz" has "gz".
    const char* fileName = slash ? slash + 1 : path;
    const char* dot = std::strrchr(fileName, '.');
    bool symbolic = false;
    // Assigned straight into the holder, which is empty at this point: either the release above or
    // the failed LoadFromFile left it so, and no reference is lost.
    image.image = LImageHandleCreateLater(LFileTypeIconPictures(dot ? dot + 1 : "", &symbolic),
                                          QSizeF(32, 32));  // file icons are 32 points
    if (!image.image) return false;
    image.image->symbolic = symbolic;
    return true;
}

// --- State images and variants -----------------------------------------------------

bool LGuiStateImage::LoadResourceOnce(int number) {
    if (image.image) return true;
    if (!image.LoadResource(std::to_string(number).c_str())) return false;
    RebuildVariants();
    return true;
}

bool LGuiStateImage::SetImageOnce(const LGuiCocoaImage& source) {
    if (image.image) return true;
    if (!source.image) return false;
    // Shares the source's handle by retaining it; no pixels are copied.
    image = source;
    RebuildVariants();
    return true;
}

bool LGuiStateImage::Build() {
    if (!image.image) return false;
    RebuildVariants();
    return true;
}

// Call this again after changing the image, since the variants do not follow it by themselves. It
// costs little: base shares the handle, and the other two are drawn when first needed.
void LGuiStateImage::RebuildVariants() {
    base = image;
    LMakeGreyedImage(image, &greyed);
    LMakeDarkenedImage(image, &darkened);
}

namespace {

// The variant's pictures are drawn from the source's when first needed: the
// ones the source has drawn through the filter, the ones it has left for
// later through their drawing and then the filter.
template <typename Filter>
void MakeVariant(const LGuiCocoaImage& source, LGuiCocoaImage* output, Filter filter) {
    // The output must be a different holder from the source, because it is emptied before the
    // source is read.
    output->Release();
    if (!source.image) return;
    std::vector<LLaterPicture> pictures;
    // Each function holds its own copy of the picture, so the variant still works after the source
    // image is released.
    for (const QImage& picture : source.image->representations)
        pictures.push_back({picture.width(), [picture, filter] { return filter(picture); }});
    // Copies the drawing function and leaves the source's entry alone, so source and variant draw
    // independently, each when it is needed. Appending these after the drawn ones is fine, as
    // LImageHandleCreateLater sorts by width.
    for (const LLaterPicture& later : source.image->later)
        pictures.push_back({later.width, [render = later.render, filter] { return filter(render()); }});
    output->image = LImageHandleCreateLater(std::move(pictures), source.image->size);
    // A symbolic picture stays one: its variant's coverage is coloured when drawn.
    if (output->image) output->image->symbolic = source.image->symbolic;
}

bool SystemHasColorMatrix() {
    int major = 0, minor = 0;
    GetSystemVersion(&major, &minor, nullptr);
    // True from 10.15 up: 10.14 fails both tests, 11.0 passes the first whatever its minor number
    // is.
    return major > 10 || (major == 10 && minor > 14);
}

}  // namespace

void LMakeGreyedImage(const LGuiCocoaImage& source, LGuiCocoaImage* output) {
    if (SystemHasColorMatrix()) {
        MakeVariant(source, output,
                    [](const QImage& image) { return LBitmapImageRepApplyColorMatrix(image, 0.5f, 0.3f, 0.59f, 0.11f); });
    } else {
        MakeVariant(source, output, [](const QImage& image) { return LApplyColorControls(image, 0.5f, 0.0f, 0.6f); });
    }
}

void LMakeDarkenedImage(const LGuiCocoaImage& source, LGuiCocoaImage* output) {
    MakeVariant(source, output, [](const QImage& image) { return LApplyColorControls(image, 0.25f, -0.35f, 0.25f); });
}

// --- Cursor files ----------------------------------------------------------------------

bool LReadCursorHotSpot(const char* path, int* x, int* y) {
    if (!path || !LFileExists(path)) return false;
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    bool read = false;
    // A shared lock lets other readers in at the same time but waits for a writer holding an
    // exclusive one. x and y are written only on success, so the caller's values survive a
    // failure.
    if (FlockWithRetry(fd, LOCK_SH, 3000) == 0) {
        // Header: reserved, type (2 = cursor), image count; then the first
        // directory entry: width, height, colour count, reserved, hot spot x, y.
        std::uint8_t header[14];
        // Six bytes of header and the first eight of the directory entry; a shorter file is not
        // taken for a cursor.
        if (pread(fd, header, sizeof header, 0) == ssize_t(sizeof header)) {
            // Words are stored low byte first: the bytes 0x10, 0x01 give 16 + 256 = 272.
            auto word = [&](int offset) { return int(header[offset]) | int(header[offset + 1]) << 8; };
            if (word(2) == 2 && word(4) != 0) {
                *x = word(10);
                *y = word(12);
                read = true;
            }
        }
        flock(fd, LOCK_UN);
    }
    close(fd);
    return read;
}
