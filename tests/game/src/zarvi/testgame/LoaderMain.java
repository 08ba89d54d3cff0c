package zarvi.testgame;

// The stand-in loader's main class: says it was the one started, then runs the game.
public final class LoaderMain {
  public static void main(String[] args) throws Exception {
    System.out.println("game: loader main " + LoaderMain.class.getName());
    Main.main(args);
  }
}
