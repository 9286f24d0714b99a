package com.OrvelWorks.GlimmerbrookStories;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;

/**
 * Copies the asset pack out of the APK into a folder of the app's files, where the game
 * reads it by path: on the first start and after each update (a new version code), never
 * otherwise. A copy cut short (the app killed midway) is made again at the next start, as
 * the version is written last. The pack sits in the APK's assets under {@link #ROOT}, apart
 * from what the system lists there of its own. Knows nothing of Android: the APK's assets
 * are a {@link Source}.
 */
public final class PackUnpacker {
    /** The APK's assets: AssetManager.list and AssetManager.open. */
    public interface Source {
        /** The names in a folder; empty for a file. */
        String[] list(String path) throws IOException;
        InputStream open(String path) throws IOException;
    }

    public static final String ROOT = "pack";
    static final String VERSION_FILE = ".pack-version";

    private PackUnpacker() {}

    /** True when the folder holds the pack of this version (copied now or before). */
    public static boolean unpack(Source source, File folder, long version) throws IOException {
        File stamp = new File(folder, VERSION_FILE);
        String wanted = Long.toString(version);
        if (stamp.isFile() && new String(Files.readAllBytes(stamp.toPath()), StandardCharsets.UTF_8).equals(wanted))
            return true;
        deleteTree(folder);
        if (!folder.mkdirs()) throw new IOException("cannot make " + folder);
        for (String name : source.list(ROOT)) copy(source, ROOT + "/" + name, new File(folder, name));
        Files.write(stamp.toPath(), wanted.getBytes(StandardCharsets.UTF_8));
        return true;
    }

    private static void copy(Source source, String path, File to) throws IOException {
        String[] children = source.list(path);
        if (children.length > 0) {
            if (!to.isDirectory() && !to.mkdirs()) throw new IOException("cannot make " + to);
            for (String child : children) copy(source, path + "/" + child, new File(to, child));
            return;
        }
        byte[] buffer = new byte[64 * 1024];
        try (InputStream in = source.open(path); OutputStream out = new FileOutputStream(to)) {
            for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
        }
    }

    private static void deleteTree(File f) throws IOException {
        File[] children = f.listFiles();
        if (children != null)
            for (File c : children) deleteTree(c);
        if (f.exists() && !f.delete()) throw new IOException("cannot remove " + f);
    }
}
