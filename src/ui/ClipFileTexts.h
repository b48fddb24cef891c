/*
 * Holds constants only: header values, parts of file names, and message formats with printf-style
 * placeholders. Reader failures without the "Clips: " prefix are reasons that fit the second %s of
 * kReadFailed, while the prefixed texts can stand as log lines of their own. The number, order and
 * types of the placeholders are a contract with the calling code and must survive any rewording.
 * Being inline, each constant is one object however many source files include the header.
 */
#pragma once

// The fixed texts of the clip-file reader and of making clips from exports, kept in one place.

namespace ql::clip_texts {

// Header of a clip file.
inline constexpr const char kMagic[] = "QL";
// These numbers are stored in the files, so changing one changes how existing files are
// understood. ClipFileWriter puts kVersionStored before a plain body and kVersionZstd before a
// zstd one.
inline constexpr int kVersionRedirect = 4;
inline constexpr int kVersionStored = 2;
inline constexpr int kVersionZstd = 3;
inline constexpr int kMaxHashLength = 128;

// A leading resource scheme that findClipFile skips (7 characters).
inline constexpr const char kResourceScheme[] = "data://";
// Must equal the length of kResourceScheme without its terminator: four letters, a colon and two
// slashes. sizeof would give 8.
inline constexpr int kResourceSchemeLength = 7;

// The alternative of a clip file (taken when the alternative-file switch is on): the last three
// characters of its name, normally ".qc", replaced by kAlternativeEnding.
inline constexpr const char kReplacedEnding[] = ".qc";
// Longer than the ending it replaces: "menu.qc" loses 3 characters and gains 7, which gives
// "menu_alt.qc".
inline constexpr const char kAlternativeEnding[] = "_alt.qc";

// Reader failures (the load reports them with the path).
inline constexpr const char kTruncated[] = "the clip file ends inside %s";
// One text for two causes. The first is a matter of order: a grid has to follow its timeline,
// which is why the writer puts grids after the timelines.
inline constexpr const char kBadScaleGrid[] = "the scale grid of timeline %u names no timeline read before it or is empty";
// Takes the tag, its length and the bytes left. The length is printed signed, so a negative one
// shows as such.
inline constexpr const char kBadTagLength[] = "tag %d has a body length of %d bytes, but %d remain";
inline constexpr const char kHashTooLong[] = "the content hash of %u bytes is longer than allowed";
inline constexpr const char kUnsupportedBody[] = "the body encoding of version %u is not read";
inline constexpr const char kHeaderless[] = "the file does not start with a clip-file header";
inline constexpr const char kZstdBroken[] = "the compressed body cannot be decoded";
inline constexpr const char kBodyBroken[] = "the compressed body cannot be decoded";
inline constexpr const char kBodyTooLarge[] = "the body decodes to more than the largest clip file allowed";
// The number found comes first, the declared one last: with kWhatShapes, 3 and 4 it reads "the
// file defines 3 shapes but declares 4".
inline constexpr const char kCountMismatch[] = "the file defines %d %s but declares %d";
// Plural nouns for the %s of kCountMismatch; they stand in the middle of a sentence, hence lower
// case and no article.
inline constexpr const char kWhatShapes[] = "shapes";
inline constexpr const char kWhatTimelines[] = "timelines";
inline constexpr const char kWhatTextFields[] = "text fields";
inline constexpr const char kWhatTextures[] = "textures";
inline constexpr const char kWhatMatrices[] = "matrices";
inline constexpr const char kWhatColours[] = "colour transforms";
inline constexpr const char kTooManyTextures[] = "more texture tags than the %d textures declared";
inline constexpr const char kTextureFileCount[] = "the texture file has %d texture tags for %d textures";
inline constexpr const char kNotATextureTag[] = "tag %d in a texture file";
inline constexpr const char kBadPolygon[] = "shape %u has a polygon on texture %d with %d vertices that the file lacks";
inline constexpr const char kBadTextureSize[] = "a texture of %d x %d pixels";
inline constexpr const char kTexturePixelsMissing[] = "the pixels of a %d x %d texture are missing";
inline constexpr const char kObsoleteTag[] = "Clips: obsolete tag %d in %s";
inline constexpr const char kEmbeddedTextureFile[] = "Clips: %s stores mip levels after an embedded texture file";
// Eight arguments: file, suffix, width and height of the first definition, then the same four for
// the second. Each suffix is either empty or a text such as kFromCopy, which brings its own
// leading space.
inline constexpr const char kTextureDisagrees[] =
    "Clips: a texture defined by %s%s as %d x %d is defined again by %s%s as %d x %d (or in another format)";
inline constexpr const char kFromCopy[] = " (copy)";
inline constexpr const char kTextureNotMade[] = "Clips: the %d x %d texture of %s cannot be made";
inline constexpr const char kTextureFileFailed[] = "the texture file %s cannot be read: %s";
inline constexpr const char kTooManyElements[] = "timeline %u declares %d frame elements";
// A clip's current frame is a signed 16-bit value: a timeline has at most 32767 frames.
inline constexpr const char kTooManyFrames[] = "timeline %u declares %u frames";
// The limit is an argument, so the text stays right when the limit changes.
inline constexpr const char kTooManyItems[] = "shape %u has more than %d items";
inline constexpr const char kBadItem[] = "shape %u has a broken item";
// The writer meets this rule by giving each frame one record with its placement count; the counts
// add up to the total in the timeline's head.
inline constexpr const char kBadFrames[] = "the frame records of timeline %u do not match its frame count and placements";
inline constexpr const char kBadPlacement[] = "timeline %u places instance %d with matrix %u and colour %u, which the file lacks";
inline constexpr const char kTooManyMarkers[] = "more mask markers than the %d announced";
// Path first, reason second, for example "Clips: a.qc cannot be read: the clip file ends inside
// its counts".
inline constexpr const char kReadFailed[] = "Clips: %s cannot be read: %s";
inline constexpr const char kUnknownTag[] = "Clips: unknown tag %d in %s";
inline constexpr const char kExportWithoutTimeline[] = "Clips: export %s names %u, no movie clip of %s";
inline constexpr const char kUnknownTimelineRecord[] = "Clips: unknown record %d of timeline %u in %s";
inline constexpr const char kObsoleteTimelineRecord[] = "Clips: obsolete record %d of timeline %u in %s";
inline constexpr const char kSecondScaleGrid[] = "Clips: timeline %u in %s has a second scale grid; it replaces the first";
inline constexpr const char kOldTimelineTag[] = "Clips: timeline %u in %s uses the old form (tag %d)";

// What the reader is inside, for kTruncated.
inline constexpr const char kWhereHeader[] = "its header";
inline constexpr const char kWhereCounts[] = "its counts";
inline constexpr const char kWhereExports[] = "its export table";
inline constexpr const char kWhereTag[] = "a tag record";

// Lookups and instantiation.
inline constexpr const char kNotLoaded[] = "Clips: the clip file %s is not loaded";
inline constexpr const char kNotLoadedFor[] = "Clips: the clip file %s is not loaded (asked for %s)";
inline constexpr const char kNoDefinition[] = "Clips: no definition %u in %s";
inline constexpr const char kNoDefinitionFor[] = "Clips: no definition %u in %s (asked for %s)";
inline constexpr const char kNotATimeline[] = "Clips: export %s of %s is not a timeline";
// Depth and object count need separate limits: three levels of 100 children each are shallow but
// make 1,000,000 objects.
inline constexpr const char kTooDeep[] = "Clips: the definitions of %s nest deeper than %d levels";
inline constexpr const char kTooMany[] = "Clips: one instance of %s would need more than %d objects";
// Has no placeholder and ends in a space, so the file name is appended instead of formatted in.
inline constexpr const char nullExportNameText[] = "Clips: an export without a name was asked of ";
inline constexpr const char exportNotFoundFormat[] = "Clips: no export %s in %s";
inline constexpr const char exportFallbackLogFormat[] = "Clips: no export %s in %s; showing the placeholder";
// Two texts on two lines of one text field.
inline constexpr const char exportFallbackTextFormat[] = "%s\n%s";
inline constexpr const char kFallbackMissing[] = "Clips: the placeholder export %s is missing from %s";
// The text field of the placeholder export that names what is missing.
inline constexpr const char missingExportTextField[] = "missing";

// Clip textures (ui/ClipExportTexture.h): "<file>#<width>,<height>,<export>".
inline constexpr char clipTextureFileSeparator = '#';
// "menu.qc#256,128,title" splits at '#' into the file and the rest, and the rest at the commas
// into width 256, height 128 and export "title".
inline constexpr const char clipTextureFieldSeparator[] = ",";
// The fallback 128 and the range 1 to 2048 are spelled out in these three texts, so they have to
// change together with the code that applies them.
inline constexpr const char sizeNotNumberFormat[] = "Clips: the clip-texture size %s is not a number; 128 is used";
inline constexpr const char widthRangeFormat[] = "Clips: the clip-texture width %d is outside 1 to 2048; 128 is used";
inline constexpr const char heightRangeFormat[] = "Clips: the clip-texture height %d is outside 1 to 2048; 128 is used";
inline constexpr const char kClipTextureWithoutFile[] = "Clips: the clip texture %s names no clip file";

// Decompressed copies.
inline constexpr const char kCopyDropped[] = "Clips: the decompressed copy %s is dropped";

// The writer.
inline constexpr const char kWriteFailed[] = "Clips: the clip file %s could not be written";

} // namespace ql::clip_texts
