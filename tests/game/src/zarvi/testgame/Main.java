package zarvi.testgame;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;

// A stand-in for the game: reports how it was started, writes logs/latest.log, then behaves as
// the file "mode" in its working directory says:
//   exit:N   exit with status N (also the default, with 0, when there is no mode file)
//   sleep    keep running until killed
//   lines    a few lines with awkward endings
//   badutf8  a line that is not UTF-8 on standard error, then much more output, then exit 0
//   crash    an uncaught exception (status 1)
//   needmod:ID  unless mods/ holds an enabled jar whose name contains ID: the loader's line for
//            a missing dependency on ID in logs/latest.log, then status 1; with it: "game: mod
//            ID present: <file>", then status 0
//   oldmod:ID:WANTED  unless mods/ holds an enabled jar whose name contains "ID-WANTED": the
//            loader's line for ID in an older version than WANTED (the version taken from the
//            enabled jar of ID, or "0.0.0"), then status 1; with it: as needmod
//   mixin:ID unless mods/ holds no enabled jar whose name contains ID: a failed mixin of ID in
//            logs/latest.log, then status 1; without one: "game: mod ID absent", then status 0
//   oom      the heap running out as the game reports it: an OutOfMemoryError in
//            logs/latest.log and on standard error (status 1)
public final class Main {
  public static void main(String[] args) throws Exception {
    PrintStream out = System.out;
    out.println("game: started");
    for (String a : args) out.println("arg: " + a);
    out.println("cp: " + System.getProperty("java.class.path"));
    out.println("prop java.version: " + System.getProperty("java.version"));
    out.println("prop java.library.path: " + System.getProperty("java.library.path"));
    out.println("cwd: " + System.getProperty("user.dir"));
    out.flush();

    File logs = new File("logs");
    logs.mkdirs();
    try (FileOutputStream log = new FileOutputStream(new File(logs, "latest.log"))) {
      log.write("[main/INFO]: Game started\n".getBytes(StandardCharsets.UTF_8));
    }

    String mode = "exit:0";
    File modeFile = new File("mode");
    if (modeFile.exists()) {
      mode = new String(Files.readAllBytes(modeFile.toPath()), StandardCharsets.UTF_8).trim();
    }
    if (mode.startsWith("exit:")) {
      out.println("game: exiting");
      out.flush();
      System.exit(Integer.parseInt(mode.substring(5)));
    } else if (mode.equals("sleep")) {
      out.println("game: sleeping");
      out.flush();
      while (true) Thread.sleep(1000);
    } else if (mode.equals("lines")) {
      out.print("crlf line\r\n");
      out.print("\n");
      out.print("inner\rcarriage\n");
      out.print("last without newline");
      out.flush();
    } else if (mode.equals("badutf8")) {
      System.err.println("err: before");
      System.err.flush();
      System.err.write(new byte[] {'b', 'a', 'd', ' ', (byte) 0xff, (byte) 0xfe, '\n'});
      System.err.flush();
      StringBuilder filler = new StringBuilder();
      for (int i = 0; i < 100; i++) filler.append("0123456789");
      for (int i = 0; i < 1000; i++) System.err.println("err: filler " + filler);
      System.err.flush();
      out.println("out: after");
      out.flush();
    } else if (mode.startsWith("needmod:")) {
      String id = mode.substring(8);
      String found = enabledJar(id);
      if (found != null) present(id, found);
      appendLog(logs, "[main/ERROR]: Incompatible mods found!\n"
          + "\t - Mod 'Zarvi Test' (zarvi-test) 1.0 requires version 0.83.0 or later of mod "
          + "Fabric API (" + id + "), which is missing!\n");
      out.println("game: " + id + " is missing");
      out.flush();
      System.exit(1);
    } else if (mode.startsWith("oldmod:")) {
      String[] parts = mode.substring(7).split(":", 2);
      String id = parts[0], wanted = parts.length > 1 ? parts[1] : "1.0.0";
      String fit = enabledJar(id + "-" + wanted);
      if (fit != null) present(id, fit);
      String old = enabledJar(id);
      String got = "0.0.0";
      if (old != null) {
        got = old.substring(old.indexOf(id) + id.length()).replaceAll("^[-_]", "");
        got = got.replaceAll("\\.jar$", "");
      }
      appendLog(logs, "[main/ERROR]: Incompatible mods found!\n"
          + "\t - Mod 'Zarvi Test' (zarvi-test) 1.0 requires version " + wanted + " or later of "
          + "mod Fabric API (" + id + "), got " + got + ".\n");
      out.println("game: " + id + " is too old: " + got);
      out.flush();
      System.exit(1);
    } else if (mode.startsWith("mixin:")) {
      String id = mode.substring(6);
      String found = enabledJar(id);
      if (found == null) {
        out.println("game: mod " + id + " absent");
        out.flush();
        System.exit(0);
      }
      appendLog(logs, "[main/ERROR]: Mixin apply failed " + id + ".mixins.json:ZarviMixin from mod "
          + id + "\n");
      out.println("game: mixin of " + id + " failed");
      out.flush();
      System.exit(1);
    } else if (mode.equals("oom")) {
      appendLog(logs, "[main/ERROR]: Unreported exception thrown!\n"
          + "java.lang.OutOfMemoryError: Java heap space\n");
      throw new OutOfMemoryError("Java heap space");
    } else if (mode.equals("crash")) {
      throw new IllegalStateException("the test game crashed");
    }
  }

  // The first enabled jar in mods/ whose name contains `part`, or null.
  private static String enabledJar(String part) {
    File[] mods = new File("mods").listFiles();
    if (mods == null) return null;
    java.util.Arrays.sort(mods);
    for (File f : mods) {
      if (f.getName().endsWith(".jar") && f.getName().contains(part)) return f.getName();
    }
    return null;
  }

  private static void present(String id, String file) {
    System.out.println("game: mod " + id + " present: " + file);
    System.out.flush();
    System.exit(0);
  }

  private static void appendLog(File logs, String text) throws IOException {
    try (FileOutputStream log = new FileOutputStream(new File(logs, "latest.log"), true)) {
      log.write(text.getBytes(StandardCharsets.UTF_8));
    }
  }
}
