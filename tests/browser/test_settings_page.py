"""The project's settings page in headless Chromium, after the installer was
imported over it in two processes, as a host that keeps its page would."""
import json
import os
import pathlib
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "python"))

import support  # noqa: E402
from chromium_session import INSTALL_HINT, ChromiumSession, find_programs  # noqa: E402

PAGE = os.path.join(HERE, os.pardir, os.pardir, "demo", "settings_page")


def install(folder):
    result = support.run_python(f"""
        import sys
        sys._MEIPASS = {folder!r}
        import Add_strategy_Vantor
    """)
    if result.returncode != 0 or result.stdout:
        raise AssertionError(f"installer failed:\n{result.stdout}{result.stderr}")


def modes_of(form_files):
    """What Vantor reads from each saved form file, in a fresh interpreter."""
    result = support.run_python(f"""
        import Vantor
        for path in {form_files!r}:
            print(Vantor.process_data(Vantor.read_data_from_file(path)))
    """)
    if result.returncode != 0:
        raise AssertionError(result.stderr)
    return result.stdout.split()


class SettingsPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        chromium, chromedriver = find_programs()
        if chromium is None or chromedriver is None:
            raise cls.failureException(INSTALL_HINT)
        cls.folder = tempfile.mkdtemp()
        cls.page = os.path.join(cls.folder, "page")
        shutil.copytree(PAGE, cls.page)
        install(cls.page)
        install(cls.page)
        cls.url = pathlib.Path(cls.page, "index.html").as_uri()
        cls.browser = ChromiumSession(chromium, chromedriver)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        shutil.rmtree(cls.folder)

    def setUp(self):
        self.browser.open(self.url)

    def tearDown(self):
        self.assertEqual(self.browser.new_log_entries(), [], "the page logged errors")

    def choose(self, select, value):
        self.browser.click(f"#{select} option[value='{value}']")

    def mode_selector(self):
        return self.browser.run("""
            var select = document.getElementById('vantor_mode');
            return {shown: !document.getElementById('vantor_mode_container')
                                .classList.contains('hidden'),
                    required: select.getAttribute('required'), value: select.value,
                    formValid: document.getElementById('settings_form').checkValidity()};
        """)

    def save(self):
        self.browser.click("#save_settings")
        return json.loads(self.browser.run(
            "return document.getElementById('form_data').textContent;"))

    def test_one_entry_one_selector_one_toggler(self):
        counts = self.browser.run("""
            return [document.querySelectorAll('option[value="Vantor"]').length,
                    document.querySelectorAll('#vantor_mode').length,
                    document.querySelectorAll('#vantor_mode_container').length,
                    document.querySelectorAll('#option_menu_strategy option[value="Vantor"]').length];
        """)
        self.assertEqual(counts, [1, 1, 1, 1])
        script = pathlib.Path(self.page, "scripts.js").read_text()
        self.assertEqual(script.count("function toggleVantorOptions()"), 1)
        self.assertEqual(script.count("toggleVantorOptions();"), 1)

    def test_choosing_vantor_shows_the_mode_selector_and_requires_it(self):
        self.assertEqual(self.mode_selector()["shown"], False)
        self.assertFalse(self.browser.displayed("#vantor_mode"))
        self.choose("option_menu_strategy", "Vantor")
        self.assertTrue(self.browser.displayed("#vantor_mode"))
        self.assertEqual(self.mode_selector(), {"shown": True, "required": "required",
                                                "value": "", "formValid": False})
        self.choose("vantor_mode", "fixed-low")
        self.assertEqual(self.mode_selector()["formValid"], True)

    def test_another_strategy_hides_clears_and_no_longer_requires_it(self):
        self.choose("option_menu_strategy", "Vantor")
        self.choose("vantor_mode", "fixed-high")
        self.choose("option_menu_strategy", "Orbisel")
        self.assertFalse(self.browser.displayed("#vantor_mode"))
        self.assertEqual(self.mode_selector(), {"shown": False, "required": None,
                                                "value": "", "formValid": True})

    def test_the_other_strategy_toggler_still_works(self):
        self.assertFalse(self.browser.displayed("#marivel_center_input"))
        self.choose("option_menu_strategy", "Fennoway")
        self.assertTrue(self.browser.displayed("#marivel_center_input"))
        self.assertFalse(self.browser.displayed("#vantor_mode"))
        self.browser.type_into("#marivel_center_input", "17")
        self.choose("option_menu_strategy", "Vantor")
        self.assertFalse(self.browser.displayed("#marivel_center_input"))
        self.assertEqual(self.browser.run(
            "return document.getElementById('marivel_center_input').value;"), "")

    def test_saved_form_gives_vantor_the_chosen_mode(self):
        cases = [("ftw", "ftw"), ("fixed-high", "fixed-high"), ("fixed-low", "fixed-low")]
        form_files = []
        for index, (choice, _) in enumerate(cases):
            self.browser.open(self.url)
            self.choose("option_menu_strategy", "Vantor")
            self.choose("vantor_mode", choice)
            form = self.save()
            self.assertEqual((form["strategy"], form["vantor_mode"]), ("Vantor", choice))
            form_files.append(os.path.join(self.folder, f"form_data_{index}.txt"))
            with open(form_files[-1], "w") as file:
                json.dump(form, file)
        self.assertEqual(modes_of(form_files), [mode for _, mode in cases])

    def test_saved_form_of_another_strategy_has_no_mode(self):
        self.choose("option_menu_strategy", "Vantor")
        self.choose("vantor_mode", "fixed-high")
        self.choose("option_menu_strategy", "Fennoway")
        self.browser.type_into("#marivel_center_input", "7")
        form = self.save()
        self.assertNotIn("vantor_mode", form)
        self.assertEqual(form["marivel_center"], "7")
        path = os.path.join(self.folder, "form_data_other.txt")
        with open(path, "w") as file:
            json.dump(form, file)
        self.assertEqual(modes_of([path]), ["ftw"])


if __name__ == "__main__":
    unittest.main()
