package zarvi.testprocessor;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;

// A stand-in installer processor. Its arguments, in any order and repeated:
//   --check FILE --expect TEXT   FILE must hold TEXT (white space around it ignored), else exit 4
//   --side SIDE                  SIDE must be "client", else exit 5
//   --input FILE --root DIR --output REL   copy FILE to DIR/REL (the "patched" jar)
//   --fail N                     exit with status N
//   --sleep                      never end
public final class Main {
  public static void main(String[] args) throws Exception {
    String input = null, root = null, output = null, check = null;
    for (int i = 0; i < args.length; i++) {
      String a = args[i];
      String v = i + 1 < args.length ? args[i + 1] : "";
      if (a.equals("--check")) {
        check = v;
        i++;
      } else if (a.equals("--expect")) {
        String got = new String(Files.readAllBytes(new File(check).toPath()), StandardCharsets.UTF_8);
        if (!got.trim().equals(v)) {
          System.err.println("processor: " + check + " holds " + got.trim() + ", not " + v);
          System.exit(4);
        }
        System.out.println("processor: checked " + check);
        i++;
      } else if (a.equals("--side")) {
        if (!v.equals("client")) {
          System.err.println("processor: side " + v);
          System.exit(5);
        }
        i++;
      } else if (a.equals("--input")) {
        input = v;
        i++;
      } else if (a.equals("--root")) {
        root = v;
        i++;
      } else if (a.equals("--output")) {
        output = v;
        i++;
      } else if (a.equals("--fail")) {
        System.err.println("processor: failing with " + v);
        System.exit(Integer.parseInt(v));
      } else if (a.equals("--sleep")) {
        System.out.println("processor: sleeping");
        System.out.flush();
        while (true) Thread.sleep(1000);
      }
    }
    if (input != null && root != null && output != null) {
      File out = new File(root, output);
      out.getParentFile().mkdirs();
      Files.copy(new File(input).toPath(), out.toPath(), StandardCopyOption.REPLACE_EXISTING);
      System.out.println("processor: wrote " + out);
    }
  }
}
