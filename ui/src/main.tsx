import "./app/scriptStart";
// The tokens come first: every stylesheet after them, the kit's and the windows', reads them.
import "./components/tokens.css";
import "./styles.css";
import { boot } from "./app/boot";

boot();
