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
      String found = null;
      File[] mods = new File("mods").listFiles();
      if (mods != null) {
        for (File f : mods) {
          if (f.getName().endsWith(".jar") && f.getName().contains(id)) found = f.getName();
        }
      }
      if (found != null) {
        out.println("game: mod " + id + " present: " + found);
        out.flush();
        System.exit(0);
      }
      try (FileOutputStream log = new FileOutputStream(new File(logs, "latest.log"), true)) {
        log.write(("[main/ERROR]: Incompatible mods found!\n"
                + "\t - Mod 'Zarvi Test' (zarvi-test) 1.0 requires version 0.83.0 or later of mod "
                + "Fabric API (" + id + "), which is missing!\n").getBytes(StandardCharsets.UTF_8));
      }
      out.println("game: " + id + " is missing");
      out.flush();
      System.exit(1);
    } else if (mode.equals("crash")) {
      throw new IllegalStateException("the test game crashed");
    }
  }
}
