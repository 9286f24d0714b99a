import com.OrvelWorks.GlimmerbrookStories.PackUnpacker;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;

/**
 * The Android app's unpacking of its asset pack, with a folder standing in for the APK's
 * assets: the first start copies the pack, a start of the same version copies nothing, an
 * update copies it again (what it no longer holds is gone), and a copy cut short before
 * its version was written is made again. Prints "ok", or what went wrong with exit status 1.
 *
 *   PackCheck WORK_FOLDER
 */
public final class PackCheck {
    private static int failures = 0;

    private static void expect(boolean ok, String what) {
        if (!ok) {
            System.out.println("wrong: " + what);
            ++failures;
        }
    }

    private static void write(File f, String text) throws IOException {
        f.getParentFile().mkdirs();
        Files.write(f.toPath(), text.getBytes(StandardCharsets.UTF_8));
    }

    private static String read(File f) throws IOException {
        return f.isFile() ? new String(Files.readAllBytes(f.toPath()), StandardCharsets.UTF_8) : null;
    }

    public static void main(String[] args) throws Exception {
        File work = new File(args[0]);
        File apk = new File(work, "apk");
        File out = new File(work, "files/assets");
        write(new File(apk, PackUnpacker.ROOT + "/scenes/Spa.csb"), "spa");
        write(new File(apk, PackUnpacker.ROOT + "/sounds/MainExpression/1.mp3"), "one");
        write(new File(apk, PackUnpacker.ROOT + "/sounds/selection.mp3"), "select");
        write(new File(apk, "webkit/system.txt"), "not ours");
        PackUnpacker.Source source = new PackUnpacker.Source() {
            @Override
            public String[] list(String path) {
                String[] names = new File(apk, path).list();
                return names != null ? names : new String[0];
            }

            @Override
            public InputStream open(String path) throws IOException {
                return new FileInputStream(new File(apk, path));
            }
        };

        PackUnpacker.unpack(source, out, 1);
        expect("spa".equals(read(new File(out, "scenes/Spa.csb"))), "the first start copies the pack");
        expect("one".equals(read(new File(out, "sounds/MainExpression/1.mp3"))), "nested folders are copied");
        expect(!new File(out, "webkit").exists() && !new File(out, "pack").exists(), "only the pack, at the root");

        write(new File(out, "scenes/Spa.csb"), "touched");
        PackUnpacker.unpack(source, out, 1);
        expect("touched".equals(read(new File(out, "scenes/Spa.csb"))), "a start of the same version copies nothing");

        // An APK holds no empty folders: the update drops the file with its folder.
        new File(apk, PackUnpacker.ROOT + "/sounds/MainExpression/1.mp3").delete();
        new File(apk, PackUnpacker.ROOT + "/sounds/MainExpression").delete();
        PackUnpacker.unpack(source, out, 2);
        expect("spa".equals(read(new File(out, "scenes/Spa.csb"))), "an update copies the pack again");
        expect(!new File(out, "sounds/MainExpression/1.mp3").exists(), "what the update dropped is gone");

        new File(out, ".pack-version").delete();
        write(new File(out, "scenes/Spa.csb"), "cut short");
        PackUnpacker.unpack(source, out, 2);
        expect("spa".equals(read(new File(out, "scenes/Spa.csb"))), "a copy cut short is made again");

        System.out.println(failures == 0 ? "ok" : failures + " wrong");
        System.exit(failures == 0 ? 0 : 1);
    }
}
