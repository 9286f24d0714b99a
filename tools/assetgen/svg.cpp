/*
 * Loads SVG drawings with librsvg, checks them against the requested picture size and renders them
 * through Cairo into float images. `draw` runs `check` first, and both get their drawing from
 * `open`, which keeps parsed drawings in `drawings_` by file and stylesheet. A drawing that fails
 * to open is not kept, so the next request reads it again. `drawSvgText` bypasses that store but
 * shares the rendering and pixel conversion. Failures travel as text, an empty string meaning
 * success.
 */
#include "tools/assetgen/svg.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace assetgen {

// Owns one reference to the handle, so the early returns in `open` release it too. It is held by
// unique_ptr and not copied, since a copy would release the same reference twice.
struct SvgLibrary::Drawing {
    RsvgHandle* handle = nullptr;
    RsvgRectangle viewBox{};
    ~Drawing() {
        if (handle) g_object_unref(handle);
    }
};

SvgLibrary::SvgLibrary(std::filesystem::path artFolder) : folder_(std::move(artFolder)) {}
// Defined here because destroying the map's unique_ptrs needs the complete Drawing type, which the
// header only declares.
SvgLibrary::~SvgLibrary() = default;

namespace {

// Takes ownership of the error and frees it, so the text is copied first and the caller's pointer
// must not be used afterwards. Null is accepted.
std::string takeMessage(GError* error) {
    std::string message = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}

}  // namespace

// The returned pointer belongs to `drawings_` and stays valid as long as the library, since
// entries are not removed and a map doesn't move them. Null means that `error` is set.
SvgLibrary::Drawing* SvgLibrary::open(const SvgArt& art, std::string& error) {
    // A stylesheet changes the handle itself, so one file with two styles needs two handles.
    auto key = std::pair{art.file, art.style};
    auto found = drawings_.find(key);
    if (found != drawings_.end()) return found->second.get();

    const std::filesystem::path path = folder_ / art.file;
    auto drawing = std::make_unique<Drawing>();
    GError* gerror = nullptr;
    drawing->handle = rsvg_handle_new_from_file(path.c_str(), &gerror);
    if (!drawing->handle) {
        error = path.string() + ": " + takeMessage(gerror);
        return nullptr;
    }
    if (!art.style.empty() &&
        !rsvg_handle_set_stylesheet(drawing->handle, reinterpret_cast<const guint8*>(art.style.data()),
                                    art.style.size(), &gerror)) {
        error = path.string() + ": bad \"style\": " + takeMessage(gerror);
        return nullptr;
    }
    gboolean hasWidth, hasHeight, hasViewBox;
    RsvgLength width, height;
    rsvg_handle_get_intrinsic_dimensions(drawing->handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox,
                                         &drawing->viewBox);
    // The viewBox sizes are divisors in `draw`, so zero must be refused here.
    if (!hasViewBox || drawing->viewBox.width <= 0 || drawing->viewBox.height <= 0) {
        error = path.string() + ": the <svg> element needs a viewBox (the units \"at\" and \"scale\" use)";
        return nullptr;
    }
    // Taken before the move, which leaves `drawing` null. Storing comes last so that the map holds
    // only drawings that passed the checks above.
    Drawing* result = drawing.get();
    drawings_.emplace(key, std::move(drawing));
    return result;
}

std::string SvgLibrary::check(const SvgArt& art, int width, int height) {
    std::string error;
    Drawing* drawing = open(art, error);
    if (!drawing) return error;
    const std::string path = (folder_ / art.file).string();
    // Ids are kept bare in the manifest, while librsvg looks them up with a leading "#".
    for (const std::string& id : art.parts)
        if (!rsvg_handle_has_sub(drawing->handle, ("#" + id).c_str()))
            return path + ": no element with id \"" + id + "\"";
    // A whole drawing fills the picture: other proportions would stretch it.
    const RsvgRectangle& box = drawing->viewBox;
    // Compares the proportions by cross-multiplying, with 1% tolerance. A 100x50 viewBox fits a
    // 200x100 picture (10000 against 10000) but not 200x120 (12000 against 10000, where 120 is
    // allowed). With `at`, one scale serves both axes, so nothing can stretch.
    if (!art.at && std::abs(box.width * height - box.height * width) > 0.01 * box.width * height) {
        char sizes[160];
        std::snprintf(sizes, sizeof sizes, "its viewBox is %g x %g, but the picture is %d x %d", box.width,
                      box.height, width, height);
        return path + ": " + sizes + " (give the viewBox the picture's size, or cut a part out with \"at\")";
    }
    return "";
}

namespace {

// Cairo's pixels are premultiplied like ours, one 32-bit word each (A R G B).
Image imageFromCairo(cairo_surface_t* surface) {
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    Image image(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so the next row is found by the stride and not by width * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t word;
            // Read as a native word, so the shifts below find the channels on either byte order.
            // For example, 0x80400000 gives alpha 0.502 and premultiplied red 0.251.
            std::memcpy(&word, row + x * 4, 4);
            float* out = image.at(x, y);
            out[0] = static_cast<float>((word >> 16) & 0xff) / 255.0f;
            out[1] = static_cast<float>((word >> 8) & 0xff) / 255.0f;
            out[2] = static_cast<float>(word & 0xff) / 255.0f;
            out[3] = static_cast<float>(word >> 24) / 255.0f;
        }
    }
    return image;
}

// Draws `parts` of the drawing (all of it when empty) with the transform already set on
// `cr`; a viewport equal to the viewBox maps the drawing's units one to one onto it.
bool renderParts(RsvgHandle* handle, cairo_t* cr, const RsvgRectangle& viewBox,
                 const std::vector<std::string>& parts, std::string& error) {
    GError* gerror = nullptr;
    if (parts.empty() && !rsvg_handle_render_document(handle, cr, &viewBox, &gerror)) {
        error = takeMessage(gerror);
        return false;
    }
    // Later parts cover earlier ones, and each keeps its place within the whole drawing. The first
    // failure stops the loop.
    for (const std::string& id : parts) {
        if (!rsvg_handle_render_layer(handle, cr, ("#" + id).c_str(), &viewBox, &gerror)) {
            error = "part \"" + id + "\": " + takeMessage(gerror);
            return false;
        }
    }
    return true;
}

}  // namespace

Image SvgLibrary::draw(const SvgArt& art, int width, int height, std::string& error) {
    // The assignment also clears any old text in `error`, which the tests further down rely on.
    error = check(art, width, height);
    if (!error.empty()) return {};
    // Cannot be null here: `check` has just succeeded, so this finds the stored drawing.
    Drawing* drawing = open(art, error);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle& box = drawing->viewBox;
    if (art.at) {
        // The drawing's units at `scale` pixels each, with `at` in the middle.
        cairo_translate(cr, width / 2.0, height / 2.0);
        // Cairo applies the last transform first: `at` moves to the origin, is scaled, then moves
        // to the centre. With `at` (30, 40), scale 2 and a 200x100 picture, point (35, 40) lands
        // on (110, 50).
        cairo_scale(cr, art.scale, art.scale);
        cairo_translate(cr, -art.at->first, -art.at->second);
    } else {
        // A viewBox need not start at zero: for one at (10, 10) sized 100x50 and a 200x100
        // picture, the scale is 2 and (10, 10) lands on the top left corner.
        cairo_scale(cr, width / box.width, height / box.height);
        cairo_translate(cr, -box.x, -box.y);
    }
    Image image;
    if (renderParts(drawing->handle, cr, box, art.parts, error)) image = imageFromCairo(surface);
    else error = (folder_ / art.file).string() + ": " + error;
    // A part hidden in the editor, or placed outside the picture's frame, draws nothing.
    bool ink = false;
    // Starts at 3 to step through the alpha values alone. After a failed render the image is
    // empty, and the error already set is kept.
    for (std::size_t i = 3; i < image.rgba.size() && !ink; i += 4) ink = image.rgba[i] > 0;
    if (error.empty() && !ink) {
        error = (folder_ / art.file).string() + ": draws nothing inside the picture (a hidden group, or a point outside it?)";
        image = {};
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return image;
}

// Parses the text anew on each call and releases the handle at the end. `error` is left as it was
// on success, so the caller has to pass it in empty.
Image drawSvgText(const std::string& svg, int width, int height, std::string& error) {
    GError* gerror = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror);
    if (!handle) {
        error = "cannot draw a shape: " + takeMessage(gerror);
        return {};
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // The viewport is the whole picture in pixels, so a document whose viewBox has the same size,
    // like the disc's, is drawn one to one.
    const RsvgRectangle viewBox{0, 0, static_cast<double>(width), static_cast<double>(height)};
    Image image;
    if (renderParts(handle, cr, viewBox, {}, error)) image = imageFromCairo(surface);
    else error = "cannot draw a shape: " + error;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return image;
}

}  // namespace assetgen
