package com.OrvelWorks.GlimmerbrookStories;

import android.app.Activity;
import android.content.pm.PackageInfo;
import android.content.pm.PackageManager;
import android.content.res.AssetManager;
import android.opengl.GLSurfaceView;
import android.os.Build;
import android.os.Bundle;
import android.util.Log;
import android.view.MotionEvent;
import android.view.View;
import android.view.WindowManager;
import android.widget.FrameLayout;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;

import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;

/**
 * The game's one activity: a full-screen GL surface whose renderer runs the game on its
 * thread (GlimmerbrookRenderer's natives), with the touches, the back key and pause and
 * resume handed to that thread, and the shell (PhoneShell) on the UI thread.
 */
public final class GlimmerbrookActivity extends Activity {
    private static final String TAG = "Glimmerbrook";

    private GLSurfaceView view;
    private PhoneShell shell;
    private Thread unpacking;
    private volatile String unpackError;

    @Override
    protected void onCreate(Bundle saved) {
        super.onCreate(saved);
        getWindow().addFlags(WindowManager.LayoutParams.FLAG_KEEP_SCREEN_ON | WindowManager.LayoutParams.FLAG_FULLSCREEN);
        File data = getFilesDir();
        File assets = new File(data, "assets");

        // The pack leaves the APK on a thread of its own; the game starts once it is out.
        long version = versionCode();
        AssetManager apk = getAssets();
        unpacking = new Thread(() -> {
            try {
                PackUnpacker.unpack(new PackUnpacker.Source() {
                    @Override
                    public String[] list(String path) throws IOException {
                        String[] names = apk.list(path);
                        return names != null ? names : new String[0];
                    }

                    @Override
                    public InputStream open(String path) throws IOException {
                        return apk.open(path, AssetManager.ACCESS_STREAMING);
                    }
                }, assets, version);
            } catch (IOException e) {
                unpackError = e.toString();
            }
        }, "unpack");
        unpacking.start();

        FrameLayout frame = new FrameLayout(this);
        view = new GLSurfaceView(this);
        view.setEGLContextClientVersion(2);
        view.setPreserveEGLContextOnPause(true);
        view.setRenderer(new Renderer(data, assets));
        view.setOnTouchListener(this::onTouch);
        frame.addView(view);
        setContentView(frame);
        hideSystemBars();

        shell = new PhoneShell(this, frame, data);
        AndroidNDKHelper.setReceiver(shell);
        AndroidNDKHelper.setUrlOpener(shell);
    }

    @SuppressWarnings("deprecation")
    private long versionCode() {
        try {
            PackageInfo info = getPackageManager().getPackageInfo(getPackageName(), 0);
            return Build.VERSION.SDK_INT >= Build.VERSION_CODES.P ? info.getLongVersionCode() : info.versionCode;
        } catch (PackageManager.NameNotFoundException e) {
            return 0;
        }
    }

    @SuppressWarnings("deprecation")
    private void hideSystemBars() {
        view.setSystemUiVisibility(View.SYSTEM_UI_FLAG_IMMERSIVE_STICKY | View.SYSTEM_UI_FLAG_FULLSCREEN
                | View.SYSTEM_UI_FLAG_HIDE_NAVIGATION | View.SYSTEM_UI_FLAG_LAYOUT_STABLE
                | View.SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION | View.SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN);
    }

    /** Each finger by its pointer id, in the surface's pixels (origin top left). */
    private boolean onTouch(View v, MotionEvent e) {
        int action = e.getActionMasked();
        switch (action) {
        case MotionEvent.ACTION_DOWN:
        case MotionEvent.ACTION_POINTER_DOWN: {
            int i = e.getActionIndex();
            int id = e.getPointerId(i);
            float x = e.getX(i), y = e.getY(i);
            view.queueEvent(() -> GlimmerbrookRenderer.nativeTouchesBegin(id, x, y));
            return true;
        }
        case MotionEvent.ACTION_MOVE:
            for (int i = 0; i < e.getPointerCount(); ++i) {
                int id = e.getPointerId(i);
                float x = e.getX(i), y = e.getY(i);
                view.queueEvent(() -> GlimmerbrookRenderer.nativeTouchesMove(id, x, y));
            }
            return true;
        case MotionEvent.ACTION_UP:
        case MotionEvent.ACTION_POINTER_UP: {
            int i = e.getActionIndex();
            int id = e.getPointerId(i);
            float x = e.getX(i), y = e.getY(i);
            view.queueEvent(() -> GlimmerbrookRenderer.nativeTouchesEnd(id, x, y));
            return true;
        }
        case MotionEvent.ACTION_CANCEL:
            // The system took the gesture: every finger is lifted where it was.
            for (int i = 0; i < e.getPointerCount(); ++i) {
                int id = e.getPointerId(i);
                float x = e.getX(i), y = e.getY(i);
                view.queueEvent(() -> GlimmerbrookRenderer.nativeTouchesEnd(id, x, y));
            }
            return true;
        default:
            return false;
        }
    }

    /** The game answers the back key itself (its exit dialog); the activity stays. */
    @Override
    @SuppressWarnings("deprecation")
    public void onBackPressed() {
        view.queueEvent(GlimmerbrookRenderer::nativeOnBackPressed);
    }

    // Queued before the view pauses, so the GL thread runs it before it stops: the game
    // holds and its sound pauses while the app is away.
    @Override
    protected void onPause() {
        view.queueEvent(GlimmerbrookRenderer::nativeOnPause);
        view.onPause();
        super.onPause();
    }

    @Override
    protected void onResume() {
        super.onResume();
        view.onResume();
        view.queueEvent(GlimmerbrookRenderer::nativeOnResume);
        hideSystemBars();
    }

    @Override
    public void onRequestPermissionsResult(int request, String[] permissions, int[] results) {
        if (request == PhoneShell.STORAGE_REQUEST)
            shell.onStorageRight(results.length > 0 && results[0] == PackageManager.PERMISSION_GRANTED);
    }

    @Override
    protected void onDestroy() {
        AndroidNDKHelper.setReceiver(null);
        AndroidNDKHelper.setUrlOpener(null);
        super.onDestroy();
    }

    /** Runs on the GL thread, which is the game's thread. */
    private final class Renderer implements GLSurfaceView.Renderer {
        private final File data;
        private final File assets;
        private boolean started;
        private boolean stopped;

        Renderer(File data, File assets) {
            this.data = data;
            this.assets = assets;
        }

        @Override
        public void onSurfaceCreated(GL10 unused, EGLConfig config) {
            // A new context (the surface was lost, or the activity was made again while
            // the game ran on): everything drawn must be uploaded again. Before the game
            // starts it does nothing.
            GlimmerbrookRenderer.nativeSurfaceCreated();
        }

        @Override
        public void onSurfaceChanged(GL10 unused, int width, int height) {
            if (started) return;
            try {
                unpacking.join();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                return;
            }
            if (unpackError != null) {
                Log.e(TAG, "the asset pack did not unpack: " + unpackError);
                runOnUiThread(GlimmerbrookActivity.this::finish);
                return;
            }
            started = GlimmerbrookRenderer.nativeStart(data.getAbsolutePath(), assets.getAbsolutePath(), width, height,
                    "", BuildConfig.PROMO_HOST, BuildConfig.PRIVACY_HOST);
            if (!started) {
                Log.e(TAG, "the game did not start");
                runOnUiThread(GlimmerbrookActivity.this::finish);
            }
        }

        @Override
        public void onDrawFrame(GL10 unused) {
            if (!started || stopped) return;
            GlimmerbrookRenderer.nativeRender();
            if (GlimmerbrookRenderer.nativeEndRequested()) {
                // The exit dialog's "yes": the running scene ends, then the app.
                stopped = true;
                GlimmerbrookRenderer.nativeStop();
                runOnUiThread(GlimmerbrookActivity.this::finish);
            }
        }
    }
}
