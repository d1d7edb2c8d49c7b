// The stand-in host page's script: a toggler per strategy that has options of
// its own, and saving the form as the one JSON object of form_data.txt.

function toggleFennowayOptions() {
    var strategyDropdown = document.getElementById('option_menu_strategy');
    var orbiselContainer = document.getElementById('marivel_center_container');
    var orbiselInput = document.getElementById('marivel_center_input');

    // Event listener for strategy selection
    strategyDropdown.addEventListener('change', function () {
        if (this.value === 'Fennoway') {
            orbiselContainer.classList.remove('hidden');
            orbiselInput.setAttribute('required', 'required');
        } else {
            orbiselContainer.classList.add('hidden');
            orbiselInput.removeAttribute('required');
            orbiselInput.value = "";
        }
    });
}

// Every named field that the browser submits, as strings.
function serializeSettings(form) {
    var data = {};
    new FormData(form).forEach(function (value, key) {
        data[key] = value;
    });
    return JSON.stringify(data);
}

function saveSettings(event) {
    event.preventDefault();
    document.getElementById('form_data').textContent = serializeSettings(event.target);
}

document.getElementById('settings_form').addEventListener('submit', saveSettings);
toggleFennowayOptions();
