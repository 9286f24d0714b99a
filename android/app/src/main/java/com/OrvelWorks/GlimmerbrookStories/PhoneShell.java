package com.OrvelWorks.GlimmerbrookStories;

import android.Manifest;
import android.app.Activity;
import android.content.ActivityNotFoundException;
import android.content.ContentResolver;
import android.content.ContentValues;
import android.content.Intent;
import android.content.pm.PackageManager;
import android.net.Uri;
import android.os.Build;
import android.os.Environment;
import android.provider.MediaStore;
import android.util.Log;
import android.view.Gravity;
import android.view.View;
import android.widget.FrameLayout;

import com.google.android.gms.ads.AdError;
import com.google.android.gms.ads.AdListener;
import com.google.android.gms.ads.AdRequest;
import com.google.android.gms.ads.AdSize;
import com.google.android.gms.ads.AdView;
import com.google.android.gms.ads.FullScreenContentCallback;
import com.google.android.gms.ads.LoadAdError;
import com.google.android.gms.ads.MobileAds;
import com.google.android.gms.ads.interstitial.InterstitialAd;
import com.google.android.gms.ads.interstitial.InterstitialAdLoadCallback;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

/**
 * The shell's answers to the game's messages on a phone: the banner, the interstitial,
 * the photo into the gallery, and the links the game opens. The game sends on its own
 * thread (the GL thread); everything here runs on the UI thread, and the answers go back
 * through AndroidNDKHelper.callNative, which hands them to the game's next frame.
 */
final class PhoneShell implements AndroidNDKHelper.Receiver, AndroidNDKHelper.UrlOpener {
    private static final String TAG = "Glimmerbrook";
    static final int STORAGE_REQUEST = 1;

    private final Activity activity;
    private final FrameLayout frame;
    private final File dataFolder;
    private AdView banner;
    private InterstitialAd interstitial;
    private boolean photoWaitingForRight;

    PhoneShell(Activity activity, FrameLayout frame, File dataFolder) {
        this.activity = activity;
        this.frame = frame;
        this.dataFolder = dataFolder;
        if (!BuildConfig.BANNER_AD_UNIT.isEmpty() || !BuildConfig.INTERSTITIAL_AD_UNIT.isEmpty())
            MobileAds.initialize(activity, status -> {});
    }

    @Override
    public void onMessage(String json) {
        String name = AndroidNDKHelper.nameOf(json);
        activity.runOnUiThread(() -> handle(name));
    }

    @Override
    public void open(String url) {
        activity.runOnUiThread(() -> openOnUiThread(url));
    }

    private void handle(String name) {
        switch (name) {
        case "loadAdMobBanner": loadBanner(); break;
        case "requestAdMobInterstitial": requestInterstitial(); break;
        case "loadAdMobInterstitial": showInterstitial(); break;
        case "hideAd": if (banner != null) banner.setVisibility(View.GONE); break;
        case "showAd": if (banner != null) banner.setVisibility(View.VISIBLE); break;
        case "savePhoto": savePhoto(); break;
        default: Log.w(TAG, "message of the game not handled: " + name);
        }
    }

    // --- ads ---------------------------------------------------------------------------

    private void loadBanner() {
        if (BuildConfig.BANNER_AD_UNIT.isEmpty() || banner != null) return;
        banner = new AdView(activity);
        banner.setAdSize(AdSize.BANNER);
        banner.setAdUnitId(BuildConfig.BANNER_AD_UNIT);
        banner.setAdListener(new AdListener() {
            @Override
            public void onAdLoaded() {
                int height = banner.getAdSize().getHeightInPixels(activity);
                AndroidNDKHelper.callNative("returnFromBanner", "{\"bundleid\":\"" + height + "\"}");
            }
        });
        frame.addView(banner, new FrameLayout.LayoutParams(FrameLayout.LayoutParams.WRAP_CONTENT,
                FrameLayout.LayoutParams.WRAP_CONTENT, Gravity.BOTTOM | Gravity.CENTER_HORIZONTAL));
        banner.loadAd(new AdRequest.Builder().build());
    }

    private void requestInterstitial() {
        if (BuildConfig.INTERSTITIAL_AD_UNIT.isEmpty()) return;
        InterstitialAd.load(activity, BuildConfig.INTERSTITIAL_AD_UNIT, new AdRequest.Builder().build(),
                new InterstitialAdLoadCallback() {
                    @Override
                    public void onAdLoaded(InterstitialAd ad) {
                        interstitial = ad;
                    }

                    @Override
                    public void onAdFailedToLoad(LoadAdError error) {
                        interstitial = null;
                    }
                });
    }

    /** The game waits behind its loading screen until onCloseReturn: it always comes. */
    private void showInterstitial() {
        InterstitialAd ad = interstitial;
        interstitial = null;
        if (ad == null) {
            closed();
            return;
        }
        ad.setFullScreenContentCallback(new FullScreenContentCallback() {
            @Override
            public void onAdDismissedFullScreenContent() {
                closed();
            }

            @Override
            public void onAdFailedToShowFullScreenContent(AdError error) {
                closed();
            }
        });
        ad.show(activity);
    }

    private static void closed() {
        AndroidNDKHelper.callNative("onCloseReturn", null);
    }

    // --- the photo ---------------------------------------------------------------------

    private void savePhoto() {
        if (Build.VERSION.SDK_INT < Build.VERSION_CODES.Q && Build.VERSION.SDK_INT >= Build.VERSION_CODES.M
                && activity.checkSelfPermission(Manifest.permission.WRITE_EXTERNAL_STORAGE)
                        != PackageManager.PERMISSION_GRANTED) {
            photoWaitingForRight = true;
            activity.requestPermissions(new String[] {Manifest.permission.WRITE_EXTERNAL_STORAGE}, STORAGE_REQUEST);
            return;
        }
        copyPhotoToGallery();
    }

    /** From the activity's onRequestPermissionsResult. */
    void onStorageRight(boolean granted) {
        if (!photoWaitingForRight) return;
        photoWaitingForRight = false;
        if (granted) copyPhotoToGallery();
    }

    private void copyPhotoToGallery() {
        File photo = new File(dataFolder, "GalleryImageName.png");
        ContentResolver resolver = activity.getContentResolver();
        ContentValues values = new ContentValues();
        values.put(MediaStore.Images.Media.DISPLAY_NAME, "Glimmerbrook-" + System.currentTimeMillis() + ".png");
        values.put(MediaStore.Images.Media.MIME_TYPE, "image/png");
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.Q) {
            values.put(MediaStore.Images.Media.RELATIVE_PATH, Environment.DIRECTORY_PICTURES + "/Glimmerbrook");
            values.put(MediaStore.Images.Media.IS_PENDING, 1);
        }
        Uri item = resolver.insert(MediaStore.Images.Media.EXTERNAL_CONTENT_URI, values);
        if (item == null) {
            Log.e(TAG, "the gallery takes no new picture");
            return;
        }
        byte[] buffer = new byte[64 * 1024];
        try (InputStream in = new FileInputStream(photo); OutputStream out = resolver.openOutputStream(item)) {
            if (out == null) throw new IOException("no stream into the gallery");
            for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
        } catch (IOException e) {
            Log.e(TAG, "the photo did not reach the gallery", e);
            resolver.delete(item, null, null);
            return;
        }
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.Q) {
            values.clear();
            values.put(MediaStore.Images.Media.IS_PENDING, 0);
            resolver.update(item, values, null, null);
        }
    }

    // --- links -------------------------------------------------------------------------

    private void openOnUiThread(String url) {
        try {
            activity.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse(url)));
        } catch (ActivityNotFoundException e) {
            // No store app: its web page instead.
            if (url.startsWith("market://")) {
                String rest = url.substring("market://".length());
                openOnUiThread("https://play.google.com/store/" + (rest.startsWith("details") ? "apps/" : "") + rest);
            } else {
                Log.w(TAG, "nothing opens " + url);
            }
        }
    }
}
