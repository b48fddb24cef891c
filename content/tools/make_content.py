#!/usr/bin/env python3
"""Writes the sample data set of content/ (content/README.md describes it).

Column names and types come from the row classes' texts headers (schema.py); the rows below name only
the cells they fill. A list value fills one line of the record per element (an array column). Run it
after a column list or a row below changes, then check the result:

    python3 content/tools/make_content.py            # or: make_content.py OUTDIR to write elsewhere
    build/release/src/main/client --content content          # loads cleanly, exit status 0
    build/release/src/main/client --check-data content       # the data checker finds nothing
"""
import json
import re
import os
import struct
import subprocess
import sys

sys.dont_write_bytecode = True  # no cache folders inside the data set
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import csvfile  # noqa: E402
import schema  # noqa: E402

CONTENT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
if len(sys.argv) > 1:
    CONTENT = os.path.abspath(sys.argv[1])  # another folder to write the set into (the check compares)
CLIP_TOOL = os.path.join(schema.ROOT, "tools", "make-clip-file.py")
S, I, B = schema.TEXT, schema.INT, schema.BOOL

# ---------------------------------------------------------------------------------------------------
# Texts: every text key used by a row, with its English and German text. Keys start with TID_.
# ---------------------------------------------------------------------------------------------------

# Every language has a text file of its own (two keys); the other texts are in the common text file.
LANGUAGES = ["EN", "DE", "FR"]
TEXTS = {}


def text(key, en, de, fr):
    TEXTS[key] = (en, de, fr)
    return key


# Keys the code asks for by name (StatTextTexts.h, Table23DescriptionTexts.h).
text("TID_UNIT_PERCENT", "%", "%", "%")
text("TID_UNIT_SECONDS", "s", "s", "s")
text("TID_ENTRY_EXTRA_DESC", "Lasts <VALUE> seconds longer.", "Hält <VALUE> Sekunden länger.", "Dure <VALUE> secondes de plus.")

# Keys the program asks for by name (every quoted TID_ key of src/; program_text_keys() finds them and
# write_texts refuses to write a set that lacks one). Placeholders are the ones the code replaces.
# The loading overlay and the notices.
text("TID_LOADING_HINT", "Tip: abilities charge with every hit.", "Tipp: Fähigkeiten laden sich mit jedem Treffer auf.",
     "Astuce : les capacités se chargent à chaque coup.")
text("TID_LOADING_SLOW", "Loading takes a little longer…", "Das Laden dauert etwas länger…", "Le chargement prend un peu plus de temps…")
text("TID_LOADING_WAITING", "Waiting for the other players…", "Warten auf die anderen Spieler…", "En attente des autres joueurs…")
text("TID_NOTICE_DEFAULT_NAME", "Player", "Spieler", "Joueur")
# The goal cards and goal rows (screens/rewards/RewardCardBinder.h): the progress, the goal texts and the
# descriptions by goal type (1 a count, 2 a rank, 3 wins, 4 a level).
text("TID_GOAL_PROGRESS", "<COUNT>/<VALUE>", "<COUNT>/<VALUE>", "<COUNT>/<VALUE>")
text("TID_GOAL_TEXT_COUNT", "Collect <VALUE>", "Sammle <VALUE>", "Collecte <VALUE>")
text("TID_GOAL_TEXT_RANK", "Reach <NAME>", "Erreiche <NAME>", "Atteins <NAME>")
text("TID_GOAL_TEXT_WINS", "Win <VALUE>", "Gewinne <VALUE>", "Gagne <VALUE>")
text("TID_GOAL_TEXT_LEVEL", "Level <VALUE>", "Stufe <VALUE>", "Niveau <VALUE>")
text("TID_GOAL_TEXT_DONE", "Ready to claim", "Bereit zum Abholen", "Prêt à récupérer")
text("TID_GOAL_DESC_COUNT", "Collect <VALUE> to earn this reward.", "Sammle <VALUE> für diese Belohnung.",
     "Collecte <VALUE> pour gagner cette récompense.")
text("TID_GOAL_DESC_RANK", "Reach the rank <NAME>.", "Erreiche den Rang <NAME>.", "Atteins le rang <NAME>.")
text("TID_GOAL_DESC_WINS", "Win <VALUE> battles.", "Gewinne <VALUE> Kämpfe.", "Gagne <VALUE> combats.")
text("TID_GOAL_DESC_LEVEL", "Reach level <VALUE>.", "Erreiche Stufe <VALUE>.", "Atteins le niveau <VALUE>.")
text("TID_GOAL_DESC_FIXED", "A reward of the season.", "Eine Belohnung der Saison.", "Une récompense de la saison.")
# The map levels by index (tilemap/MapServices.h, map_level::kLevelKeyFormat).
text("TID_MAP_LEVEL_0", "Beginner", "Anfänger", "Débutant")
text("TID_MAP_LEVEL_1", "Skilled", "Geübt", "Confirmé")
text("TID_MAP_LEVEL_2", "Expert", "Experte", "Expert")
# The map editor's panel (battle_view/mapedit/MapEditPanel.h): its button labels and an entry's count text.
text("TID_MAP_EDIT_CLEAR", "Clear", "Leeren", "Vider")
text("TID_MAP_EDIT_UNDO", "Undo", "Zurück", "Annuler")
text("TID_MAP_EDIT_REDO", "Redo", "Wiederholen", "Rétablir")
text("TID_MAP_EDIT_SAVE", "Save", "Speichern", "Enregistrer")
text("TID_MAP_EDIT_FLOOR", "Floor", "Boden", "Sol")
text("TID_MAP_EDIT_INFO", "Info", "Info", "Infos")
text("TID_MAP_EDIT_EXIT", "Exit", "Beenden", "Quitter")
text("TID_MAP_EDIT_BACK", "Back", "Zurück", "Retour")
text("TID_MAP_EDIT_SYMMETRY_0", "No symmetry", "Keine Symmetrie", "Sans symétrie")
text("TID_MAP_EDIT_SYMMETRY_1", "Mirror across", "Quer spiegeln", "Miroir horizontal")
text("TID_MAP_EDIT_SYMMETRY_2", "Mirror down", "Längs spiegeln", "Miroir vertical")
text("TID_MAP_EDIT_SYMMETRY_3", "Mirror both ways", "Beidseitig spiegeln", "Miroir double")
text("TID_MAP_EDIT_SYMMETRY_4", "Turn half round", "Halb drehen", "Demi-tour")
text("TID_MAP_EDIT_COUNT", "%count%/%max%", "%count%/%max%", "%count%/%max%")
# The threshold texts by index (data/rows/DataTable09.h, kThresholdUpKey / kThresholdDownKey; the lists are
# table 9's AscendingThresholds and DescendingThresholds).
text("TID_THRESHOLD_UP_0", "Low", "Niedrig", "Bas")
text("TID_THRESHOLD_UP_1", "Medium", "Mittel", "Moyen")
text("TID_THRESHOLD_UP_2", "High", "Hoch", "Élevé")
text("TID_THRESHOLD_DOWN_0", "Strong", "Stark", "Fort")
text("TID_THRESHOLD_DOWN_1", "Fair", "Mäßig", "Moyen")
text("TID_THRESHOLD_DOWN_2", "Weak", "Schwach", "Faible")
# The messages by type (models/ModelUtilities.h; <NAME> replaced by the sender).
text("TID_TYPE_MESSAGE", "Something new is waiting for you.", "Etwas Neues wartet auf dich.", "Du nouveau vous attend.")
text("TID_TYPE_MESSAGE_NAMED", "<NAME> has something new for you.", "<NAME> hat etwas Neues für dich.",
     "<NAME> a du nouveau pour vous.")
text("TID_TYPE_MESSAGE_1", "<NAME> sent you a gift.", "<NAME> hat dir ein Geschenk geschickt.", "<NAME> vous a envoyé un cadeau.")
text("TID_TYPE_MESSAGE_2", "<NAME> wants to play with you.", "<NAME> will mit dir spielen.", "<NAME> veut jouer avec vous.")
text("TID_TYPE_MESSAGE_3", "<NAME> joined your club.", "<NAME> ist deinem Club beigetreten.", "<NAME> a rejoint votre club.")
# The page stack panel, the account flow's pages and the type-the-word confirmation (<WORD>, <SUBJECT> and
# <DETAIL> replaced in that order).
text("TID_PAGE_STACK_TITLE", "Pages", "Seiten", "Pages")
text("TID_ACCOUNT_FLOW_TITLE", "Account", "Konto", "Compte")
text("TID_CONFIRM_WORD", "DELETE", "LÖSCHEN", "SUPPRIMER")
text("TID_CONFIRM_WORD_MESSAGE", "Type <WORD> to remove <SUBJECT> (<DETAIL>).",
     "Gib <WORD> ein, um <SUBJECT> zu entfernen (<DETAIL>).", "Tape <WORD> pour retirer <SUBJECT> (<DETAIL>).")
text("TID_CONFIRM_WORD_CANCEL", "Cancel", "Abbrechen", "Annuler")
text("TID_CONFIRM_WORD_KEEP", "Keep", "Behalten", "Garder")
text("TID_CONFIRM_WORD_TIME_LEFT", "Time left: <TIME>", "Verbleibend: <TIME>", "Temps restant : <TIME>")
# The settings form's submit label (editing, creating), its field buttons' label and its option toggle.
text("TID_ENTRY_FORM_SAVE", "Save", "Speichern", "Enregistrer")
text("TID_ENTRY_FORM_CREATE", "Create", "Erstellen", "Créer")
text("TID_ENTRY_FORM_EDIT", "Edit", "Bearbeiten", "Modifier")
text("TID_ENTRY_FORM_OPTION_ON", "On", "An", "Activé")
text("TID_ENTRY_FORM_OPTION_OFF", "Off", "Aus", "Désactivé")
# The entry status card of the home popup walk (open, pending, ready).
text("TID_ENTRY_STATUS_OPEN", "Join", "Beitreten", "Rejoindre")
text("TID_ENTRY_STATUS_PENDING", "Pending", "Ausstehend", "En attente")
text("TID_ENTRY_STATUS_READY", "Ready", "Bereit", "Prêt")
# The category grid's tabs (TID_CATEGORY_TAB_<category>, categories 6 to 10).
for category, (en, de, fr) in zip(range(6, 11), [("Mine", "Meine", "Les miens"), ("Basic", "Einfach", "Simples"),
                                                   ("Rare", "Selten", "Rares"), ("Epic", "Episch", "Épiques"),
                                                   ("Legend", "Legende", "Légende")]):
    text(f"TID_CATEGORY_TAB_{category}", en, de, fr)
# The names of the first seven indices, and of the next one through the index pattern.
text("TID_INDEX_FIRST", "First", "Erster", "Premier")
text("TID_INDEX_SECOND", "Second", "Zweiter", "Deuxième")
text("TID_INDEX_THIRD", "Third", "Dritter", "Troisième")
text("TID_INDEX_FOURTH", "Fourth", "Vierter", "Quatrième")
text("TID_INDEX_FIFTH", "Fifth", "Fünfter", "Cinquième")
text("TID_INDEX_SIXTH", "Sixth", "Sechster", "Sixième")
text("TID_INDEX_SEVENTH", "Seventh", "Siebter", "Septième")
text("TID_INDEX_7", "Eighth", "Achter", "Huitième")
# The list popup a forced overlay request opens: its title, description (<KEY> what it lists), button,
# what it lists and its text while empty.
text("TID_LIST_POPUP_TITLE", "List", "Liste", "Liste")
text("TID_LIST_POPUP_DESC", "Everything in <KEY>:", "Alles in <KEY>:", "Tout dans <KEY> :")
text("TID_LIST_POPUP_BUTTON", "Close", "Schließen", "Fermer")
text("TID_LIST_POPUP_OWNER", "your collection", "deiner Sammlung", "ta collection")
text("TID_LIST_POPUP_EMPTY", "Nothing listed yet.", "Noch nichts aufgeführt.", "Rien pour l'instant.")
# The text entry pages: a text that is not the one asked for, and a second text that differs from the first.
text("TID_TEXT_ENTRY_WRONG", "That is not the text asked for.", "Das ist nicht der verlangte Text.",
     "Ce n'est pas le texte demandé.")
text("TID_TEXT_CONFIRM_MISMATCH", "The two texts differ.", "Die beiden Texte sind verschieden.",
     "Les deux textes sont différents.")
# A battle join of the group side while another is on its way.
text("TID_GROUP_JOIN_PENDING", "A join request is already on its way.", "Eine Beitrittsanfrage läuft schon.",
     "Une demande pour rejoindre est déjà en cours.")
# The LINE log-out question.
text("TID_LINE_LOGOUT_TITLE", "LINE", "LINE", "LINE")
text("TID_LINE_LOGOUT_TEXT", "Log out of LINE?", "Von LINE abmelden?", "Se déconnecter de LINE ?")
# The confirmation popup of a request for another player's list entry.
text("TID_CONFIRM_REQUEST_TITLE", "Confirm", "Bestätigen", "Confirmer")
text("TID_CONFIRM_REQUEST_BODY", "Send the request to <NAME>?", "Die Anfrage an <NAME> senden?",
     "Envoyer la demande à <NAME> ?")
# The text dialog's prompt for a text of one character or none.
text("TID_TEXT_DIALOG_SHORT", "Type at least two characters.", "Gib mindestens zwei Zeichen ein.",
     "Tape au moins deux caractères.")
# The server's word on a new text being typed, by its code (codes 1 and 3 share the first).
text("TID_SERVER_ENTRY_TEXT_1", "That text cannot be used.", "Dieser Text geht nicht.", "Ce texte n'est pas possible.")
text("TID_SERVER_ENTRY_TEXT_2", "That text is too short.", "Dieser Text ist zu kurz.", "Ce texte est trop court.")
text("TID_SERVER_ENTRY_TEXT_4", "That text is too long.", "Dieser Text ist zu lang.", "Ce texte est trop long.")
text("TID_SERVER_ENTRY_TEXT_6", "That text is taken already.", "Dieser Text ist schon vergeben.",
     "Ce texte est déjà pris.")
# The server's notices: game starts paused, maintenance ahead (kind 4: the game itself pauses), a server
# message of an unknown kind, and a developer account in use elsewhere.
text("TID_SERVER_STARTS_PAUSED", "The server has paused game starts.", "Der Server hat Spielstarts angehalten.",
     "Le serveur a suspendu les lancements de partie.")
text("TID_MAINTENANCE_AHEAD", "Maintenance starts in <TIME>.", "Die Wartung beginnt in <TIME>.",
     "La maintenance commence dans <TIME>.")
text("TID_MAINTENANCE_AHEAD_4", "The game pauses in <TIME>.", "Das Spiel pausiert in <TIME>.",
     "Le jeu fait une pause dans <TIME>.")
text("TID_SERVER_MESSAGE_DEFAULT", "Information", "Information", "Information")
# The titles of the reward and offer popups (a bundle of one item names it; a character's default item names
# the character).
text("TID_POPUP_REWARD_TITLE", "Reward", "Belohnung", "Récompense")
text("TID_POPUP_OFFER_TITLE", "Offer", "Angebot", "Offre")
text("TID_POPUP_ITEM_TITLE", "New item", "Neuer Gegenstand", "Nouvel objet")
text("TID_POPUP_DEFAULT_ITEM_TITLE", "<NAME>'s item", "Gegenstand von <NAME>", "Objet de <NAME>")
# A single reward shown alone: its title and the detail line with its amount.
text("TID_POPUP_ENTRY_TITLE", "Your reward", "Deine Belohnung", "Ta récompense")
text("TID_POPUP_ENTRY_DETAIL", "You receive <AMOUNT>.", "Du erhältst <AMOUNT>.", "Tu reçois <AMOUNT>.")
text("TID_POPUP_ENTRY_LABEL", "New", "Neu", "Nouveau")
text("TID_PLAYER_ACTION_UNAVAILABLE", "Not available right now", "Gerade nicht verfügbar", "Indisponible pour le moment")
text("TID_AMOUNT_NOTICE", "+<AMOUNT>", "+<AMOUNT>", "+<AMOUNT>")
# The reward group popups: the reward grid's fixed and numbered titles and subtitles (<N> the batch's number),
# the reward list's title and its amount box (bought, received; the caption), the strip browser's title,
# subtitle and button, and its reward notice (<NAME> the item's name).
text("TID_REWARD_GRID_TITLE", "Rewards", "Belohnungen", "Récompenses")
text("TID_REWARD_GRID_SUBTITLE", "Everything you received", "Alles, was du erhalten hast", "Tout ce que tu as reçu")
text("TID_REWARD_GRID_NUMBERED_TITLE", "Rewards <N>", "Belohnungen <N>", "Récompenses <N>")
text("TID_REWARD_GRID_NUMBERED_SUBTITLE", "Batch <N>", "Lieferung <N>", "Lot <N>")
text("TID_REWARD_LIST_TITLE", "Contents", "Inhalt", "Contenu")
text("TID_REWARD_LIST_BUY_HEADING", "You buy", "Du kaufst", "Tu achètes")
text("TID_REWARD_LIST_CONTENTS_HEADING", "You get", "Du bekommst", "Tu obtiens")
text("TID_REWARD_LIST_AMOUNT_CAPTION", "Amount", "Anzahl", "Quantité")
text("TID_STRIP_BROWSER_TITLE", "Collection", "Sammlung", "Collection")
text("TID_STRIP_BROWSER_SUBTITLE", "Swipe to browse", "Wischen zum Blättern", "Balaie pour parcourir")
text("TID_STRIP_BROWSER_BUTTON", "Open", "Öffnen", "Ouvrir")
text("TID_STRIP_REWARD_NOTICE", "<NAME> is yours", "<NAME> gehört dir", "<NAME> est à toi")


# The item list screens' small and list popups: the group's levels (kind 135), the notice popup (kind 43),
# the confirmation about a listed player.
def list_popup_texts():
    text("TID_ROW_VALUES_TITLE", "Group levels", "Gruppenstufen", "Niveaux du groupe")
    text("TID_ROW_VALUES_SUBTITLE", "Where your group stands", "Wo deine Gruppe steht", "Où en est ton groupe")
    text("TID_ROW_VALUES_CURRENT", "Now", "Jetzt", "Actuel")
    text("TID_ROW_VALUES_CLOSE", "Close", "Schließen", "Fermer")
    text("TID_NOTICE_POPUP_TITLE", "Notice", "Hinweis", "Avis")
    text("TID_NOTICE_POPUP_OK", "OK", "OK", "OK")
    text("TID_NOTICE_POPUP_BODY", "<NAME> sent you <COUNT> items", "<NAME> hat dir <COUNT> Gegenstände geschickt",
         "<NAME> t'a envoyé <COUNT> objets")
    text("TID_ENTRY_CONFIRM_TITLE", "Player", "Spieler", "Joueur")
    text("TID_ENTRY_CONFIRM_TEXT", "Add <NAME> to your list?", "<NAME> zu deiner Liste hinzufügen?",
         "Ajouter <NAME> à ta liste ?")
    text("TID_ENTRY_CONFIRM_YES", "Add", "Hinzufügen", "Ajouter")
    text("TID_ENTRY_CONFIRM_NO", "Cancel", "Abbrechen", "Annuler")
    text("TID_ENTRY_CONFIRM_LATER", "Later", "Später", "Plus tard")
    text("TID_TABLE14_PICKER_LABEL", "Pick a value", "Wähle einen Wert", "Choisis une valeur")
    text("TID_TABLE14_PICKER_CLOSE", "Close", "Schließen", "Fermer")
    text("TID_TABLE14_PICKER_HEADER", "Picked: <NAME>", "Gewählt: <NAME>", "Choisi : <NAME>")
    text("TID_LIST_POPUP_30_CLOSE", "Close", "Schließen", "Fermer")
    text("TID_PLAYER_LIST_TITLE", "Players", "Spieler", "Joueurs")
    text("TID_PLAYER_LIST_EMPTY", "No players yet", "Noch keine Spieler", "Pas encore de joueurs")



# The texts of the level road and the table-1 list panel (screens/cards/LevelRoad.h, Table1ListPanel.h).
def list_builder_texts():
    text("TID_LEVEL_ROAD_EMPTY", "Nothing on this road yet", "Noch nichts auf diesem Weg", "Rien sur ce chemin pour l'instant")
    text("TID_TABLE1_LIST_TITLE", "Languages", "Sprachen", "Langues")
    text("TID_TABLE1_LIST_CLOSE", "Close", "Schließen", "Fermer")
    text("TID_TABLE1_LIST_MORE", "More", "Mehr", "Plus")


list_popup_texts()


# The card list popups: the table-43 list (kind 31), the row request (kind 42) with its question, the entry's
# status (kind 85) with the role names 1 to 8.
def card_list_popup_texts():
    text("TID_TABLE43_LIST_TITLE", "Links", "Verbindungen", "Liens")
    text("TID_ROW_REQUEST_TITLE", "Ask for a row", "Eine Reihe anfragen", "Demander une rangée")
    text("TID_ROW_REQUEST_CONFIRM_TITLE", "Send the request?", "Anfrage senden?", "Envoyer la demande ?")
    text("TID_ROW_REQUEST_CONFIRM_TEXT", "Your group will see it", "Deine Gruppe sieht sie", "Ton groupe la verra")
    text("TID_ROW_REQUEST_SEND", "Send", "Senden", "Envoyer")
    text("TID_ENTRY_STATUS_HEADING", "Status", "Status", "Statut")
    text("TID_ENTRY_STATUS_OK", "OK", "OK", "OK")
    for i, (en, de, fr) in enumerate([("Member", "Mitglied", "Membre"), ("Elder", "Ältester", "Ancien"),
                                      ("Co-leader", "Vize", "Adjoint"), ("Leader", "Anführer", "Chef"),
                                      ("Recruit", "Rekrut", "Recrue"), ("Veteran", "Veteran", "Vétéran"),
                                      ("Guest", "Gast", "Invité"), ("Founder", "Gründer", "Fondateur")]):
        text(f"TID_ROLE_{i + 1}", en, de, fr)


card_list_popup_texts()


# The group's level track (screens/cards/Table64TrackPopup.h, kind 120).
def level_track_texts():
    text("TID_LEVEL_TRACK_TITLE", "Level track", "Stufenpfad", "Parcours des niveaux")
    text("TID_LEVEL_TRACK_SUBTITLE", "Your group's road", "Der Weg deiner Gruppe", "La route de ton groupe")
    text("TID_LEVEL_TRACK_CLOSE", "Close", "Schließen", "Fermer")


level_track_texts()


# The shop's end card (screens/cards/SmallCardButtons.h).
def end_card_texts():
    text("TID_END_CARD_HEADER", "Connect", "Verbinden", "Connecter")
    text("TID_END_CARD_TEXT", "Get <ITEM> for connecting <SERVICE>", "Hol dir <ITEM> für die Verbindung mit <SERVICE>",
         "Obtiens <ITEM> en connectant <SERVICE>")


end_card_texts()
list_builder_texts()


# The reward list's row information popup (a chosen row of the buy list).
def row_picker_texts():
    text("TID_ROW_PICKER_INFO_TEXT", "Take this one?", "Dieses nehmen?", "Prendre celui-ci ?")
    text("TID_ROW_PICKER_INFO_OK", "Take it", "Nehmen", "Prendre")


row_picker_texts()


# The map-name popup's two refusals (battle_view/mapedit/NewMapPopup.h: no mode, no template chosen).
def new_map_popup_texts():
    text("TID_NEW_MAP_NO_MODE", "Choose a game mode first.", "Wähle zuerst einen Spielmodus.",
         "Choisis d'abord un mode de jeu.")
    text("TID_NEW_MAP_NO_TEMPLATE", "Choose a map template first.", "Wähle zuerst eine Kartenvorlage.",
         "Choisis d'abord un modèle de carte.")
    text("TID_NEW_MAP_NAME_PLACEHOLDER", "Name your map", "Benenne deine Karte", "Nomme ta carte")


# The map-name popup's face (battle_view/mapedit/NewMapPopup.h): its title, closing button, info line and
# the entry's second placeholder under the field.
def new_map_popup_face_texts():
    text("TID_NEW_MAP_TITLE", "New map", "Neue Karte", "Nouvelle carte")
    text("TID_NEW_MAP_CLOSE", "Close", "Schließen", "Fermer")
    text("TID_NEW_MAP_INFO", "Pick a mode and a template, then name your map.",
         "Wähle einen Modus und eine Vorlage, dann benenne deine Karte.",
         "Choisis un mode et un modèle, puis nomme ta carte.")
    text("TID_NEW_MAP_NAME_HINT", "Up to 15 letters", "Bis zu 15 Zeichen", "Jusqu'à 15 caractères")


new_map_popup_texts()
new_map_popup_face_texts()


# A list row's countdown (the entry's time left).
def list_row_texts():
    text("TID_LIST_COUNTDOWN", "Ends in <TIME>", "Endet in <TIME>", "Se termine dans <TIME>")


list_row_texts()


# The player menus of the list screens and the account pages' sections.
def player_menu_texts():
    text("TID_PLAYER_MENU_NOT_REACHABLE", "That player cannot be reached now", "Dieser Spieler ist gerade nicht erreichbar",
         "Ce joueur est injoignable pour l'instant")
    text("TID_MEMBER_MENU_NOT_OFFERED", "Not available for this member", "Für dieses Mitglied nicht verfügbar",
         "Indisponible pour ce membre")
    text("TID_PLAYER_ACTION_CONFIRM_TITLE", "<NAME>", "<NAME>", "<NAME>")
    text("TID_PLAYER_ACTION_CONFIRM_TEXT", "Do this with <NAME>?", "Das mit <NAME> tun?", "Faire cela avec <NAME> ?")
    text("TID_PLAYER_ACTION_CONFIRM_YES", "Yes", "Ja", "Oui")
    text("TID_PLAYER_ACTION_CONFIRM_NO", "No", "Nein", "Non")
    text("TID_CODE_SECTION_TITLE", "Creator code", "Creator-Code", "Code créateur")
    text("TID_CODE_SECTION_ENTER", "Enter code", "Code eingeben", "Saisir un code")
    text("TID_CODE_SECTION_CHANGE", "Change", "Ändern", "Changer")
    text("TID_CODE_SECTION_CLEAR", "Remove", "Entfernen", "Retirer")
    text("TID_HOSTED_PAGE_TITLE", "News", "Neuigkeiten", "Actualités")
    text("TID_ACCOUNT_TITLE", "Account", "Konto", "Compte")
    text("TID_ACCOUNT_SUBTITLE", "Your player", "Dein Spieler", "Ton joueur")
    text("TID_ACCOUNT_OPTION", "Options", "Optionen", "Options")
    text("TID_ACCOUNT_NAME_LABEL", "Tap to change your name", "Tippen, um den Namen zu ändern",
         "Touche pour changer de nom")
    text("TID_ACCOUNT_NAME_PLACEHOLDER", "Your name", "Dein Name", "Ton nom")
    text("TID_ACCOUNT_INFO_A", "Linked accounts", "Verknüpfte Konten", "Comptes liés")
    text("TID_ACCOUNT_INFO_B", "Keep your progress safe", "Sichere deinen Fortschritt", "Protège ta progression")
    text("TID_ACCOUNT_TAG", "Your tag: <TAG>", "Dein Tag: <TAG>", "Ton tag : <TAG>")


player_menu_texts()


# The item list widgets' texts: the row details and item strip popups, the player action popup, the list
# cards (milestone step, claim state, level marker) and the link row.
def item_list_widget_texts():
    text("TID_ROW_DETAILS_CLOSE", "Close", "Schließen", "Fermer")
    text("TID_ITEM_STRIP_CLOSE", "Close", "Schließen", "Fermer")
    text("TID_PLAYER_ACTION_PROFILE", "Profile", "Profil", "Profil")
    text("TID_PLAYER_ACTION_FIRST", "Add", "Hinzufügen", "Ajouter")
    text("TID_PLAYER_ACTION_SECOND", "Invite", "Einladen", "Inviter")
    text("TID_MILESTONE_STEP_TITLE", "Reach", "Erreiche", "Atteins")
    text("TID_CLAIM_CARD_TITLE", "Reward", "Belohnung", "Récompense")
    text("TID_CLAIM_CARD_CLAIM", "Claim", "Abholen", "Récupérer")
    text("TID_CLAIM_CARD_CLAIMED", "Claimed", "Abgeholt", "Récupéré")
    text("TID_CLAIM_CARD_DONE", "Done", "Erledigt", "Terminé")
    text("TID_LEVEL_MARKER_CURRENT", "You are here", "Du bist hier", "Tu es ici")
    text("TID_LINK_ROW_TEXT", "More on the web", "Mehr im Web", "Plus sur le web")


item_list_widget_texts()
# The card panels' countdowns, the group form page's title, the range rows and the stat lines.
def panel_callback_texts():
    text("TID_BUNDLE_ENDS_IN", "Ends in <TIME>", "Endet in <TIME>", "Se termine dans <TIME>")
    text("TID_OFFER_ENDS_IN", "Offer ends in <TIME>", "Angebot endet in <TIME>", "L'offre se termine dans <TIME>")
    text("TID_GROUP_FORM_TITLE", "Create a group", "Gruppe gründen", "Créer un groupe")
    text("TID_RANGE_FROM_TO", "<FROM> - <TO>", "<FROM> - <TO>", "<FROM> - <TO>")
    text("TID_STAT_LINE", "<NAME>: <VALUE>", "<NAME>: <VALUE>", "<NAME> : <VALUE>")


panel_callback_texts()


# The shared text values: the count sentence, the nine kind names and the line in front of them.
def shared_text_value_texts():
    text("TID_COUNT_TEXT", "<COUNT> left", "Noch <COUNT>", "Encore <COUNT>")
    text("TID_KINDS_PREFIX", "Modes:", "Modi:", "Modes :")
    names = [("Solo", "Solo", "Solo"), ("Duo", "Duo", "Duo"), ("Trio", "Trio", "Trio"),
             ("Gems", "Juwelen", "Gemmes"), ("Bounty", "Kopfgeld", "Prime"), ("Heist", "Raub", "Braquage"),
             ("Siege", "Belagerung", "Siège"), ("Event", "Event", "Événement"), ("Special", "Spezial", "Spécial")]
    for index, (en, de, fr) in enumerate(names):
        text(f"TID_KIND_{index}", en, de, fr)


shared_text_value_texts()
# The details panel of a table-15 entry: its title and the captions of its two clips.
text("TID_ENTRY_DETAILS_TITLE", "Details", "Details", "Détails")
text("TID_ENTRY_DETAILS_CLIP", "Entry", "Eintrag", "Entrée")
text("TID_ENTRY_DETAILS_MODE", "Game mode", "Spielmodus", "Mode de jeu")
# The beginner's solo panel on the home screen.
text("TID_SOLO_PANEL_TITLE", "Your first battle", "Dein erster Kampf", "Ton premier combat")
text("TID_SOLO_PANEL_CAPTION_A", "Arena", "Arena", "Arène")
text("TID_SOLO_PANEL_CAPTION_B", "Game mode", "Spielmodus", "Mode de jeu")
text("TID_SOLO_PANEL_PLAY", "Play", "Spielen", "Jouer")
# The entry buttons: their notices, the choose flow's two actions and the entry pages' tabs.
text("TID_ENTRY_LOCKED", "Not available yet", "Noch nicht verfügbar", "Pas encore disponible")
text("TID_ENTRY_LOCKED_RANKED", "Unlock a ranked character first", "Schalte zuerst einen Ranglisten-Charakter frei", "Débloque d'abord un personnage classé")
text("TID_ENTRY_NOT_REACHED", "Reach a higher score to play this", "Erreiche eine höhere Punktzahl, um das zu spielen", "Atteins un score plus élevé pour jouer")
text("TID_ENTRY_NOT_OFFERED", "Not offered right now", "Gerade nicht im Angebot", "Pas proposé pour le moment")
text("TID_ENTRY_NONE", "Nothing to propose", "Nichts vorzuschlagen", "Rien à proposer")
text("TID_ENTRY_ROOM_REFUSES", "The room cannot change now", "Der Raum kann jetzt nicht wechseln", "La salle ne peut pas changer maintenant")
text("TID_ENTRY_LIST_INVALID", "This entry cannot be played", "Dieser Eintrag kann nicht gespielt werden", "Cette entrée ne peut pas être jouée")
text("TID_ENTRY_NOT_ALONE", "Not playable alone", "Nicht allein spielbar", "Pas jouable seul")
text("TID_ENTRY_PLAY", "Play", "Spielen", "Jouer")
text("TID_ENTRY_PLAY_PAIR", "Play as a pair", "Zu zweit spielen", "Jouer à deux")
text("TID_ENTRY_PLAY_TEAM", "Play with the team", "Mit dem Team spielen", "Jouer en équipe")
text("TID_ENTRY_PLAY_TEAM_PAIR", "Play the team pair", "Das Team-Paar spielen", "Jouer la paire d'équipe")
text("TID_ENTRY_PAGE_OPEN", "New", "Neu", "Nouveau")
text("TID_ENTRY_PAGE_EVENTS", "Events", "Events", "Événements")
text("TID_ENTRY_PAGE_GROUP", "Group", "Gruppe", "Groupe")
text("TID_ENTRY_PAGE_TEAM", "Team", "Team", "Équipe")
text("TID_ENTRY_PAGE_MAPS", "Maps", "Karten", "Cartes")
text("TID_ENTRY_PAGE_SPECIAL", "Special", "Spezial", "Spécial")
text("TID_ENTRY_PAGE_RANKED", "Ranked", "Rangliste", "Classé")
text("TID_ENTRY_PAGE_DONE", "Played", "Gespielt", "Joués")
# The game modes' names by their number (table 48's Int1), as the entry details panel shows them.
text("TID_GAME_MODE_0", "Duel", "Duell", "Duel")
text("TID_GAME_MODE_1", "Team battle", "Teamkampf", "Combat en équipe")
text("TID_GAME_MODE_6", "Showdown", "Showdown", "Affrontement")
text("TID_GAME_MODE_9", "Duo showdown", "Duo-Showdown", "Affrontement en duo")
text("TID_GAME_MODE_11", "Bounty", "Kopfgeld", "Prime")
# The battle view's zero damage number and the spectator button's name when nobody is watched.
text("TID_DAMAGE_NONE", "No damage", "Kein Schaden", "Aucun dégât")
text("TID_SPECTATE_NOBODY", "Free view", "Freie Sicht", "Vue libre")
# The spectate label's view line: the camera follows the battle, or the spectator moves it by hand.
text("TID_SPECTATE_FOLLOWING", "Following the battle", "Folgt dem Kampf", "Suit le combat")
text("TID_SPECTATE_FREE_CAMERA", "Free camera", "Freie Kamera", "Caméra libre")
# The battle HUD's score announcements and centre message (<NAME> the scorer, <N> the points; <S> and <T>
# the seconds and tenths of the final countdown).
text("TID_HUD_ANNOUNCE_OWN", "<NAME> scores <N>!", "<NAME> punktet <N>!", "<NAME> marque <N> !")
text("TID_HUD_ANNOUNCE_OTHER", "<NAME> scores <N> for the enemy!", "<NAME> punktet <N> für die Gegner!",
     "<NAME> marque <N> pour l'ennemi !")
text("TID_HUD_ANNOUNCE_OWN_FINAL", "<NAME> scored the last <N>!", "<NAME> holte die letzten <N>!", "<NAME> a marqué les <N> derniers !")
text("TID_HUD_ANNOUNCE_OTHER_FINAL", "<NAME> scored the last <N> for the enemy!", "<NAME> holte die letzten <N> für die Gegner!",
     "<NAME> a marqué les <N> derniers pour l'ennemi !")
# The mode rows' own announcement messages (OwnScoreText … DefeatText of table 48).
text("TID_MODE_SCORE_OWN", "<NAME> scores <N> for your team!", "<NAME> punktet <N> für dein Team!",
     "<NAME> marque <N> pour ton équipe !")
text("TID_MODE_SCORE_OTHER", "<NAME> scores <N> against you!", "<NAME> punktet <N> gegen dich!",
     "<NAME> marque <N> contre toi !")
text("TID_MODE_SCORE_VICTORY", "<NAME> wins it with <N>!", "<NAME> entscheidet es mit <N>!", "<NAME> l'emporte avec <N> !")
text("TID_MODE_SCORE_DEFEAT", "<NAME> takes it from you with <N>!", "<NAME> nimmt es dir mit <N>!",
     "<NAME> te l'arrache avec <N> !")
text("TID_HUD_ANNOUNCE_OWN_TEAM", "Your team scores!", "Dein Team punktet!", "Ton équipe marque !")
text("TID_HUD_ANNOUNCE_OTHER_TEAM", "The enemy scores!", "Die Gegner punkten!", "L'ennemi marque !")
text("TID_HUD_ANNOUNCE_LEADING", "Your team leads!", "Dein Team führt!", "Ton équipe mène !")
text("TID_HUD_ANNOUNCE_TRAILING", "Your team is behind!", "Dein Team liegt zurück!", "Ton équipe est menée !")
text("TID_HUD_ANNOUNCE_TIED", "It's a tie!", "Gleichstand!", "Égalité !")
text("TID_HUD_STREAK_FOUR", "<NAME>: four in a row!", "<NAME>: vier in Folge!", "<NAME> : quatre d'affilée !")
text("TID_HUD_STREAK_THREE", "<NAME>: three in a row!", "<NAME>: drei in Folge!", "<NAME> : trois d'affilée !")
text("TID_HUD_STREAK_THREE_TEAM", "<NAME> scores three for the team!", "<NAME> holt drei fürs Team!", "<NAME> en marque trois pour l'équipe !")
text("TID_HUD_STREAK_TWO", "<NAME>: double!", "<NAME>: doppelt!", "<NAME> : doublé !")
text("TID_HUD_FIRST_SCORE", "<NAME> scores first!", "<NAME> punktet zuerst!", "<NAME> marque en premier !")
text("TID_HUD_FOUR_FROM_TARGET_OWN", "Four to go for your team!", "Noch vier für dein Team!", "Plus que quatre pour ton équipe !")
text("TID_HUD_FOUR_FROM_TARGET_OTHER", "Four to go for the enemy!", "Noch vier für die Gegner!", "Plus que quatre pour l'ennemi !")
text("TID_HUD_ONE_FROM_TARGET_OWN", "One more and your team wins!", "Noch einer und dein Team gewinnt!",
     "Encore un et ton équipe gagne !")
text("TID_HUD_ONE_FROM_TARGET_OTHER", "One more and the enemy wins!", "Noch einer und die Gegner gewinnen!",
     "Encore un et l'ennemi gagne !")
text("TID_HUD_ENDED", "Battle over", "Kampf vorbei", "Combat terminé")
text("TID_LAYOUT_EDIT_CHOOSE", "Touch a control to move it", "Tippe ein Steuerelement an, um es zu verschieben", "Touchez une commande pour la déplacer")
text("TID_LAYOUT_EDIT_SELECTED", "Drag it where you want it", "Ziehe es an die gewünschte Stelle", "Faites-la glisser où vous voulez")
text("TID_GADGET_COOLING", "Recharging", "Lädt auf", "Recharge")
text("TID_GADGET_COOLING_SHOWDOWN", "Recharging: wait for the next round", "Lädt auf: warte auf die nächste Runde",
     "Recharge : attends la prochaine manche")
text("TID_GADGET_LOCKED", "Not now", "Gerade nicht", "Pas maintenant")
text("TID_HUD_FINAL_COUNTDOWN", "<S>.<T>", "<S>.<T>", "<S>.<T>")
text("TID_HUD_PLACING", "Rank <N>", "Platz <N>", "Rang <N>")
# The name over a team's object (a character of row category 12): its team's score.
text("TID_TEAM_OBJECT_NAME", "Team score <N>", "Teampunkte <N>", "Score d'équipe <N>")
text("TID_HUD_NO_PLACING", "No rank yet", "Noch kein Platz", "Pas encore de rang")
text("TID_HUD_NO_PLACING_GOLD", "Collect gold to rank!", "Sammle Gold für einen Platz!", "Ramasse de l'or pour être classé !")
text("TID_HUD_RACE_SCORE", "<S>/<T>", "<S>/<T>", "<S>/<T>")
text("TID_HUD_LABEL_SKIN", "Skin", "Skin", "Apparence")
text("TID_HUD_LABEL_CHARACTER", "Brawler", "Kämpfer", "Combattant")
text("TID_HUD_BANNER_SHOWDOWN", "Two left: the final showdown!", "Zwei übrig: der finale Showdown!", "Plus que deux : l'affrontement final !")
text("TID_HUD_BANNER_OBJECTIVE", "New objective!", "Neues Ziel!", "Nouvel objectif !")
text("TID_HUD_SHOWDOWN_OVER", "Showdown over", "Showdown vorbei", "Affrontement terminé")
text("TID_HUD_PLAYERS_LEFT", "<N> players left", "<N> Spieler übrig", "<N> joueurs restants")
text("TID_HUD_TEAMS_LEFT", "<N> teams left", "<N> Teams übrig", "<N> équipes restantes")
# The mode objective widgets: a bar's value, the timer's separators, the wave and next-event labels.
text("TID_HUD_BAR_VALUE", "<N>%", "<N>%", "<N>%")
text("TID_HUD_TIME_SEPARATOR", ":", ":", ":")
text("TID_HUD_TIME_SEPARATOR_ZERO", ":0", ":0", ":0")
text("TID_HUD_WAVE_NEXT", "Next wave", "Nächste Welle", "Prochaine vague")
text("TID_HUD_WAVE_LAST", "Final wave", "Letzte Welle", "Dernière vague")
text("TID_HUD_NEXT_EVENT_1", "First strike", "Erster Schlag", "Première frappe")
text("TID_HUD_NEXT_EVENT_2", "Second strike", "Zweiter Schlag", "Deuxième frappe")
text("TID_HUD_NEXT_EVENT_3", "Third strike", "Dritter Schlag", "Troisième frappe")
text("TID_HUD_NEXT_EVENT_4", "Last strike", "Letzter Schlag", "Dernière frappe")
text("TID_HUD_NEXT_EVENT_18", "The arena closes", "Die Arena schließt sich", "L'arène se referme")
# The centre message's final-countdown title and side lines, and the objective banners of modes 11 and 18.
text("TID_HUD_FINAL_COUNTDOWN_TITLE", "Final countdown", "Letzter Countdown", "Compte à rebours final")
text("TID_HUD_SIDE_OWN", "Your team", "Dein Team", "Ton équipe")
text("TID_HUD_SIDE_OTHER", "Enemy team", "Gegnerisches Team", "Équipe ennemie")
# The centre message of the round modes and the overtime (the mode row's OvertimeText names its key).
text("TID_HUD_ROUND_RUNNING", "Round over", "Runde vorbei", "Manche terminée")
text("TID_HUD_ROUND_WON", "Round won!", "Runde gewonnen!", "Manche gagnée !")
text("TID_HUD_ROUND_LOST", "Round lost", "Runde verloren", "Manche perdue")
text("TID_HUD_LAST_ROUND_WON", "The last round is yours!", "Die letzte Runde gehört dir!", "La dernière manche est à toi !")
text("TID_HUD_LAST_ROUND_LOST", "The last round went to the enemy", "Die letzte Runde ging an die Gegner",
     "La dernière manche est pour l'ennemi")
text("TID_HUD_OVERTIME", "Overtime!", "Verlängerung!", "Prolongation !")
text("TID_HUD_BANNER_AREA_FIRST", "The arena starts to close!", "Die Arena beginnt sich zu schließen!", "L'arène commence à se refermer !")
text("TID_HUD_BANNER_AREA_MORE", "The arena closes further!", "Die Arena schließt sich weiter!", "L'arène se referme encore !")
text("TID_HUD_BANNER_WAVE_OWN", "Your team took <N>!", "Dein Team holte <N>!", "Ton équipe en a pris <N> !")
text("TID_HUD_BANNER_WAVE_OTHER", "The enemy took <N>!", "Die Gegner holten <N>!", "L'ennemi en a pris <N> !")
text("TID_HUD_BANNER_WAVE_LAST", "The final wave is here!", "Die letzte Welle ist da!", "La dernière vague est là !")
# The HUD's objective hints (<N> the seconds to the revive).
text("TID_HUD_HINT_LEADING", "Your team leads: hold on!", "Dein Team führt: halte durch!", "Ton équipe mène : tiens bon !")
text("TID_HUD_HINT_TRAILING", "Your team is behind: score!", "Dein Team liegt zurück: punkte!", "Ton équipe est menée : marque !")
text("TID_HUD_HINT_OPENING_0", "Defeat enemies to collect bounty stars!", "Besiege Gegner für Kopfgeldsterne!", "Bats des ennemis pour gagner des étoiles !")
text("TID_HUD_HINT_OPENING_2_TEAM0", "Break the enemy's safe!", "Knack den Tresor der Gegner!", "Casse le coffre ennemi !")
text("TID_HUD_HINT_OPENING_2_TEAM1", "Guard your safe!", "Beschütze deinen Tresor!", "Protège ton coffre !")
text("TID_HUD_HINT_OPENING_3", "Collect gems from the mine!", "Sammle Edelsteine aus der Mine!", "Ramasse les gemmes de la mine !")
text("TID_HUD_HINT_OPENING_3_SECOND", "Ten gems held to the end win!", "Zehn gehaltene Edelsteine gewinnen!", "Dix gemmes gardées jusqu'au bout gagnent !")
text("TID_HUD_HINT_GEMS_MANY", "You carry many gems: stay safe!", "Du trägst viele Edelsteine: pass auf!", "Tu portes beaucoup de gemmes : prudence !")
text("TID_HUD_HINT_GEMS_SOME", "Keep your gems away from the enemy!", "Halte deine Edelsteine von den Gegnern fern!", "Garde tes gemmes loin de l'ennemi !")
text("TID_HUD_HINT_GEMS_FOUR", "Four gems: bring them home!", "Vier Edelsteine: bring sie heim!", "Quatre gemmes : ramène-les !")
text("TID_HUD_HINT_GEMS_THREE", "Three gems: collect more!", "Drei Edelsteine: sammle mehr!", "Trois gemmes : ramasses-en plus !")
text("TID_HUD_HINT_OPENING_5", "Take the ball into the enemy goal!", "Bring den Ball ins gegnerische Tor!", "Mets le ballon dans le but ennemi !")
text("TID_HUD_HINT_OPENING_16", "Grab the flag!", "Schnapp dir die Flagge!", "Attrape le drapeau !")
text("TID_HUD_HINT_CARRIER", "You carry it: run!", "Du trägst es: lauf!", "Tu le portes : cours !")
text("TID_HUD_HINT_OPENING_21", "Carry the relic to the enemy's side!", "Trag das Relikt auf die Seite der Gegner!", "Porte la relique chez l'ennemi !")
text("TID_HUD_HINT_ALLY_CARRIER", "A teammate carries it: cover them!", "Ein Teamkamerad trägt es: gib Deckung!", "Un coéquipier le porte : couvre-le !")
text("TID_HUD_HINT_OPENING_6", "Be the last one standing!", "Sei der Letzte, der steht!", "Sois le dernier debout !")
text("TID_HUD_HINT_OPENING_9", "Be the last team standing!", "Sei das letzte Team, das steht!", "Sois la dernière équipe debout !")
text("TID_HUD_HINT_SURVIVE", "Power cubes make you stronger!", "Kraftwürfel machen dich stärker!", "Les cubes de puissance te renforcent !")
text("TID_HUD_HINT_SUPER", "Your super is ready!", "Dein Super ist bereit!", "Ton super est prêt !")
text("TID_HUD_HINT_REVIVE", "Back in <N>", "Zurück in <N>", "De retour dans <N>")
text("TID_KILL_FEED_SYMBOL_NAME", "[<NAME>]", "[<NAME>]", "[<NAME>]")
text("TID_HUD_HINT_ONE_TEAMMATE", "One teammate left: stay together!", "Ein Teamkamerad übrig: bleibt zusammen!", "Un coéquipier restant : restez ensemble !")
text("TID_HUD_HINT_ALONE", "You are on your own!", "Du bist auf dich allein gestellt!", "Tu es seul !")
text("TID_HUD_HINT_COUNTER", "<N> collected: keep going!", "<N> gesammelt: weiter so!", "<N> ramassés : continue !")
text("TID_HUD_HINT_COUNTER_FLAG", "<N> collected: hold on to them!", "<N> gesammelt: halte sie fest!", "<N> ramassés : garde-les !")
text("TID_HUD_HINT_COUNT_FIRST", "The first one is yours!", "Der Erste gehört dir!", "Le premier est à toi !")
text("TID_HUD_HINT_COUNT_MORE", "Another one for you!", "Noch einer für dich!", "Encore un pour toi !")
text("TID_HUD_HINT_COUNT_START", "Find the objective!", "Finde das Ziel!", "Trouve l'objectif !")
text("TID_HUD_HINT_OPENING_17", "Find the zones and hold them!", "Finde die Zonen und halte sie!", "Trouve les zones et tiens-les !")
text("TID_HUD_HINT_OPENING_23", "Push the objective to the enemy side!", "Schieb das Ziel auf die gegnerische Seite!", "Pousse l'objectif chez l'ennemi !")
text("TID_HUD_HINT_OWN_HALF", "It is on your side: push it back!", "Es ist auf deiner Seite: schieb es zurück!", "Il est de ton côté : repousse-le !")
text("TID_HUD_HINT_OTHER_HALF", "It is on their side: keep pushing!", "Es ist auf ihrer Seite: weiter schieben!", "Il est de leur côté : continue !")
text("TID_HUD_HINT_BOUNTY_MANY", "You are worth many stars: careful!", "Du bist viele Sterne wert: Vorsicht!", "Tu vaux beaucoup d'étoiles : attention !")
text("TID_HUD_HINT_BOUNTY_SOME", "Your bounty grows!", "Dein Kopfgeld wächst!", "Ta prime augmente !")
text("TID_HUD_HINT_BOUNTY_FEW", "Defeat enemies to raise your bounty!", "Besiege Gegner für mehr Kopfgeld!", "Bats des ennemis pour augmenter ta prime !")
text("TID_HUD_HINT_BOUNTY_ONE", "Every defeat counts!", "Jeder Sieg zählt!", "Chaque victoire compte !")
text("TID_HUD_RESPAWN", "Back in the fight in <N>", "Zurück im Kampf in <N>", "De retour au combat dans <N>")
text("TID_HUD_IDLE_WARNING", "Move, or you will be taken out of the battle!", "Beweg dich, sonst wirst du aus dem Kampf genommen!", "Bouge, ou tu seras retiré du combat !")
text("TID_OS_VERSION_NOTICE", "Please update your system soon: this version will not be supported much longer.",
     "Bitte aktualisiere bald dein System: diese Version wird nicht mehr lange unterstützt.",
     "Mets bientôt ton système à jour : cette version ne sera plus prise en charge longtemps.")
# System alerts: titles, messages and buttons (<N> a number or a name).
text("TID_ALERT_DEFAULT_TITLE", "Notice", "Hinweis", "Avis")
text("TID_ALERT_DEFAULT_MESSAGE", "Something went wrong. The game will restart.", "Etwas ist schiefgelaufen. Das Spiel startet neu.",
     "Un problème est survenu. Le jeu va redémarrer.")
text("TID_ALERT_DEFAULT_BUTTON", "OK", "OK", "OK")
text("TID_ALERT_OK", "OK", "OK", "OK")
text("TID_ALERT_RETRY", "Retry", "Erneut versuchen", "Réessayer")
text("TID_ALERT_CANCEL", "Cancel", "Abbrechen", "Annuler")
text("TID_ALERT_ERROR_TITLE", "Error", "Fehler", "Erreur")
text("TID_ALERT_ERROR_BUTTON", "Restart", "Neu starten", "Redémarrer")
text("TID_ALERT_ERROR_MESSAGE", "The server reported an error:", "Der Server meldet einen Fehler:", "Le serveur signale une erreur :")
text("TID_ALERT_ATTENTION_TITLE", "Attention", "Achtung", "Attention")
text("TID_ALERT_ACCOUNT_TITLE", "Account", "Konto", "Compte")
text("TID_ALERT_ACCOUNT_MESSAGE", "There is a problem with your account.", "Mit deinem Konto gibt es ein Problem.",
     "Il y a un problème avec ton compte.")
text("TID_ALERT_ACCOUNT_ERROR_TITLE", "Account error", "Kontofehler", "Erreur de compte")
text("TID_ALERT_ACCOUNT_ERROR_MESSAGE", "The account could not be opened.", "Das Konto konnte nicht geöffnet werden.",
     "Le compte n'a pas pu être ouvert.")
text("TID_ALERT_ACCOUNT_MOVED_MESSAGE", "The account was moved to another device.", "Das Konto wurde auf ein anderes Gerät übertragen.",
     "Le compte a été transféré sur un autre appareil.")
text("TID_ALERT_ACCOUNT_RESET_MESSAGE", "The account on this device was reset.", "Das Konto auf diesem Gerät wurde zurückgesetzt.",
     "Le compte de cet appareil a été réinitialisé.")
text("TID_ALERT_BANNED_TITLE", "Account locked", "Konto gesperrt", "Compte verrouillé")
text("TID_ALERT_BANNED_MESSAGE", "This account has been locked.", "Dieses Konto wurde gesperrt.", "Ce compte a été verrouillé.")
text("TID_ALERT_BANNED_FOR_MESSAGE", "This account is locked for <N>.", "Dieses Konto ist für <N> gesperrt.",
     "Ce compte est verrouillé pour <N>.")
text("TID_ALERT_BANNED_SUPPORT_MESSAGE", "This account is locked for <N>. Contact support?",
     "Dieses Konto ist für <N> gesperrt. Den Support kontaktieren?", "Ce compte est verrouillé pour <N>. Contacter le support ?")
text("TID_ALERT_BLOCKED_TITLE", "Account blocked", "Konto blockiert", "Compte bloqué")
text("TID_ALERT_BLOCKED_MESSAGE", "This account has been blocked.", "Dieses Konto wurde blockiert.", "Ce compte a été bloqué.")
text("TID_ALERT_SUSPENDED_MESSAGE", "This account has been suspended.", "Dieses Konto wurde ausgesetzt.", "Ce compte a été suspendu.")
text("TID_ALERT_CLIENT_ERROR_MESSAGE", "The game ran into an error.", "Im Spiel ist ein Fehler aufgetreten.", "Le jeu a rencontré une erreur.")
text("TID_ALERT_CONFIRM_TITLE", "Confirm", "Bestätigen", "Confirmer")
text("TID_ALERT_CONFIRM_MESSAGE", "Are you sure?", "Bist du sicher?", "Es-tu sûr ?")
text("TID_ALERT_CONNECT_TITLE", "No connection", "Keine Verbindung", "Pas de connexion")
text("TID_ALERT_CONNECT_MESSAGE", "The game server cannot be reached.", "Der Spielserver ist nicht erreichbar.",
     "Le serveur de jeu est injoignable.")
text("TID_ALERT_NO_SERVER_TITLE", "No connection", "Keine Verbindung", "Pas de connexion")
text("TID_ALERT_NO_SERVER_MESSAGE", "The game server cannot be reached.", "Der Spielserver ist nicht erreichbar.",
     "Le serveur de jeu est injoignable.")
text("TID_ALERT_LOST_TITLE", "Connection lost", "Verbindung verloren", "Connexion perdue")
text("TID_ALERT_LOST_MESSAGE", "The connection to the game server was lost.", "Die Verbindung zum Spielserver ist abgebrochen.",
     "La connexion au serveur de jeu a été perdue.")
text("TID_ALERT_DATA_TITLE", "Data error", "Datenfehler", "Erreur de données")
text("TID_ALERT_DATA_MESSAGE", "The game data could not be read.", "Die Spieldaten konnten nicht gelesen werden.",
     "Les données du jeu n'ont pas pu être lues.")
text("TID_ALERT_DEVICE_TITLE", "Not supported", "Nicht unterstützt", "Non pris en charge")
text("TID_ALERT_DEVICE_MESSAGE", "This device is not supported.", "Dieses Gerät wird nicht unterstützt.", "Cet appareil n'est pas pris en charge.")
text("TID_ALERT_ELSEWHERE_TITLE", "Signed in elsewhere", "Anderswo angemeldet", "Connecté ailleurs")
text("TID_ALERT_ELSEWHERE_MESSAGE", "This account was opened on another device.", "Dieses Konto wurde auf einem anderen Gerät geöffnet.",
     "Ce compte a été ouvert sur un autre appareil.")
text("TID_ALERT_ENDED_TITLE", "Session ended", "Sitzung beendet", "Session terminée")
text("TID_ALERT_ENDED_MESSAGE", "The server ended the session.", "Der Server hat die Sitzung beendet.", "Le serveur a mis fin à la session.")
text("TID_ALERT_FEATURE_MESSAGE", "<N> is not available right now.", "<N> ist gerade nicht verfügbar.",
     "<N> n'est pas disponible pour le moment.")
text("TID_ALERT_FEATURE_SHOP", "the shop", "der Shop", "la boutique")
text("TID_ALERT_FEATURE_CLAN", "the clan", "der Clan", "le clan")
text("TID_ALERT_FEATURE_EVENTS", "events", "Events", "les événements")
text("TID_ALERT_FEATURE_LEAGUE", "the league", "die Liga", "la ligue")
text("TID_ALERT_FEATURE_MAP_EDITOR", "the map editor", "der Karteneditor", "l'éditeur de cartes")
text("TID_ALERT_FEATURE_FRIENDS", "friends", "Freunde", "les amis")
text("TID_ALERT_FEATURE_LADDER", "the ladder", "die Rangliste", "le classement")
text("TID_ALERT_FEATURE_MAILBOX", "the mailbox", "das Postfach", "la boîte aux lettres")
text("TID_ALERT_FEATURE_OFFERS", "offers", "Angebote", "les offres")
text("TID_ALERT_FEATURE_CHAT", "chat", "der Chat", "le chat")
text("TID_ALERT_FEATURE_REPLAYS", "replays", "Wiederholungen", "les rediffusions")
text("TID_ALERT_HELP_TITLE", "Help", "Hilfe", "Aide")
text("TID_ALERT_HELP_MESSAGE", "Talk to customer support?", "Mit dem Kundendienst sprechen?", "Parler au service client ?")
text("TID_ALERT_LINK_TITLE", "Have a look?", "Mal ansehen?", "Jeter un œil ?")
text("TID_ALERT_LINK_MESSAGE", "Open the page in your browser?", "Die Seite im Browser öffnen?", "Ouvrir la page dans ton navigateur ?")
text("TID_ALERT_LINK_NO", "Not now", "Jetzt nicht", "Pas maintenant")
text("TID_ALERT_LINK_YES", "Open", "Öffnen", "Ouvrir")
text("TID_ALERT_MAINTENANCE_TITLE", "Maintenance", "Wartung", "Maintenance")
text("TID_ALERT_PURCHASE_TITLE", "Purchase", "Kauf", "Achat")
text("TID_ALERT_PURCHASE_MESSAGE", "The purchase could not be completed.", "Der Kauf konnte nicht abgeschlossen werden.",
     "L'achat n'a pas pu être finalisé.")
text("TID_ALERT_REFUSED_TITLE", "Log-in refused", "Anmeldung abgelehnt", "Connexion refusée")
text("TID_ALERT_REFUSED_MESSAGE", "The server refused the log-in.", "Der Server hat die Anmeldung abgelehnt.", "Le serveur a refusé la connexion.")
text("TID_ALERT_REGION_TITLE", "Not available", "Nicht verfügbar", "Non disponible")
text("TID_ALERT_REGION_MESSAGE", "The game is not available in your region.", "Das Spiel ist in deiner Region nicht verfügbar.",
     "Le jeu n'est pas disponible dans ta région.")
text("TID_ALERT_SERVER_TITLE", "Server message", "Servernachricht", "Message du serveur")
text("TID_ALERT_SERVER_ERROR_TITLE", "Server error", "Serverfehler", "Erreur du serveur")
text("TID_ALERT_STORE_MESSAGE", "Please update the game from the store.", "Bitte aktualisiere das Spiel im Store.",
     "Mets le jeu à jour depuis la boutique.")
text("TID_ALERT_SUPPORT_BUTTON", "Contact support", "Support kontaktieren", "Contacter le support")
text("TID_ALERT_UPDATE_TITLE", "Update required", "Update nötig", "Mise à jour requise")
text("TID_ALERT_UPDATE_MESSAGE", "A new version of the game is available.", "Eine neue Version des Spiels ist verfügbar.",
     "Une nouvelle version du jeu est disponible.")
text("TID_ALERT_UPDATE_BUTTON", "Update", "Aktualisieren", "Mettre à jour")
text("TID_ALERT_VERSION_MESSAGE", "This version of the game is no longer supported.", "Diese Version des Spiels wird nicht mehr unterstützt.",
     "Cette version du jeu n'est plus prise en charge.")
# Time spans: the unit texts, a span's first and following parts (<N> the number, <UNIT> the unit, <TEXT>
# the parts before), the
# clock (<M> minutes, <S> seconds) and its two-digit numbers (<NN>: zero-padded to two digits).
text("TID_TIME_UNIT_DAY", "d", "T", "j")
text("TID_TIME_UNIT_HOUR", "h", "Std.", "h")
text("TID_TIME_UNIT_MINUTE", "min", "Min.", "min")
text("TID_TIME_UNIT_SECOND", "s", "Sek.", "s")
text("TID_TIME_FIRST_PART", "<N> <UNIT>", "<N> <UNIT>", "<N> <UNIT>")
text("TID_TIME_NEXT_PART", "<TEXT> <N> <UNIT>", "<TEXT> <N> <UNIT>", "<TEXT> <N> <UNIT>")
text("TID_TIME_CLOCK", "<M>:<S>", "<M>:<S>", "<M>:<S>")
text("TID_TIME_TWO_DIGIT_ZERO", "00", "00", "00")
text("TID_TIME_TWO_DIGIT_WIDE", "<N>", "<N>", "<N>")
text("TID_TIME_TWO_DIGIT_PADDED", "<NN>", "<NN>", "<NN>")
# Maintenance notices (<N> the time left).
text("TID_MAINTENANCE_SOON", "The game is under maintenance and will be back in a few minutes.",
     "Das Spiel wird gewartet und ist in ein paar Minuten zurück.", "Le jeu est en maintenance et revient dans quelques minutes.")
text("TID_MAINTENANCE_MINUTES", "The game is under maintenance for about <N>.", "Das Spiel wird etwa <N> lang gewartet.",
     "Le jeu est en maintenance pendant environ <N>.")
text("TID_MAINTENANCE_HOUR", "The game is under maintenance for about an hour.", "Das Spiel wird etwa eine Stunde lang gewartet.",
     "Le jeu est en maintenance pendant environ une heure.")
text("TID_MAINTENANCE_90", "The game is under maintenance for about an hour and a half.",
     "Das Spiel wird etwa anderthalb Stunden lang gewartet.", "Le jeu est en maintenance pendant environ une heure et demie.")
text("TID_MAINTENANCE_2H", "The game is under maintenance for about two hours.", "Das Spiel wird etwa zwei Stunden lang gewartet.",
     "Le jeu est en maintenance pendant environ deux heures.")
text("TID_MAINTENANCE_HOURS", "The game is under maintenance for a few hours.", "Das Spiel wird ein paar Stunden lang gewartet.",
     "Le jeu est en maintenance pendant quelques heures.")
text("TID_MAINTENANCE_LONG", "The game is under maintenance. Please come back later.", "Das Spiel wird gewartet. Bitte komm später wieder.",
     "Le jeu est en maintenance. Reviens plus tard.")
# Front screens (the terms' links: addresses the link handler is given), the account prompt and the age
# question.
text("TID_URL_TERMS", *["https://example.com/terms"] * 3)
text("TID_URL_PRIVACY", *["https://example.com/privacy"] * 3)
text("TID_URL_RULES", *["https://example.com/rules"] * 3)
text("TID_URL_PARENTS", *["https://example.com/parents"] * 3)
text("TID_ACCOUNT_PROMPT_LOGIN", "Log in", "Anmelden", "Se connecter")
text("TID_ACCOUNT_PROMPT_SKIP", "Play without an account", "Ohne Konto spielen", "Jouer sans compte")
# The start-up screens' texts (read from the CSV text files before the tables load): the terms screen and
# the developer start screen, with the four link parts of their information texts.
text("TID_TERMS_TITLE", "Before you play", "Bevor du spielst", "Avant de jouer")
text("TID_TERMS_INFO", "Read the %1, %2, %3 and %4.", "Lies die %1, %2, %3 und %4.", "Lis les %1, %2, %3 et %4.")
text("TID_TERMS_LINK_1", "Terms of Service", "Nutzungsbedingungen", "Conditions d'utilisation")
text("TID_TERMS_LINK_2", "Privacy Policy", "Datenschutzerklärung", "Politique de confidentialité")
text("TID_TERMS_LINK_3", "Community Rules", "Community-Regeln", "Règles de la communauté")
text("TID_TERMS_LINK_4", "Parental Guide", "Elternratgeber", "Guide parental")
text("TID_TERMS_CONFIRM", "Continue", "Weiter", "Continuer")
text("TID_TERMS_MESSAGE", "Please read the %1, %2, %3 and %4 and accept them.",
     "Bitte lies die %1, %2, %3 und %4 und nimm sie an.", "Lis les %1, %2, %3 et %4 et accepte-les.")
text("TID_DEV_START_TITLE", "Developer start", "Entwicklerstart", "Démarrage développeur")
text("TID_DEV_START_FIRST", "Log in (dev)", "Anmelden (dev)", "Connexion (dev)")
text("TID_DEV_START_SECOND", "Log in (test)", "Anmelden (test)", "Connexion (test)")
text("TID_DEV_START_THIRD", "Log in (live)", "Anmelden (live)", "Connexion (live)")
text("TID_DEV_FIRST_START_TITLE", "First developer start", "Erster Entwicklerstart", "Premier démarrage développeur")
text("TID_DEV_FIRST_START_TEXT", "Pick an environment below to log in.", "Wähle unten eine Umgebung zum Anmelden.",
     "Choisis un environnement ci-dessous pour te connecter.")
text("TID_DEV_FIRST_START_OK", "OK", "OK", "OK")
text("TID_DEV_SETTINGS_TITLE", "Start-up settings", "Start-Einstellungen", "Réglages de démarrage")
text("TID_DEV_SETTINGS_CLOSE", "Close", "Schließen", "Fermer")
text("TID_AGE_ENTER_DIGITS", "Enter your age", "Gib dein Alter ein", "Saisis ton âge")
text("TID_AGE_TYPE_NUMBER", "Type your age", "Tippe dein Alter", "Tape ton âge")
# The home: cards, rewards, costs, shortcuts and popups.
text("TID_BOARD_NOTE", "Note", "Notiz", "Note")
text("TID_BOARD_BADGE", "Level", "Stufe", "Niveau")
text("TID_BOARD_BADGE_TEXT", "Win battles to raise your level.", "Gewinne Kämpfe, um deine Stufe zu erhöhen.",
     "Gagne des combats pour monter de niveau.")
text("TID_BUBBLE_BUTTON", "Get", "Holen", "Obtenir")
text("TID_BUBBLE_TEXT", "More", "Mehr", "Plus")
text("TID_CARD_OWNED", "Owned", "Im Besitz", "Possédé")
text("TID_CARD_NEW", "New!", "Neu!", "Nouveau !")
text("TID_CARD_LOCKED", "Locked", "Gesperrt", "Verrouillé")
text("TID_CARD_UNLOCKABLE", "Can be unlocked", "Freischaltbar", "Déblocable")
text("TID_CARD_SOON", "Coming soon", "Bald verfügbar", "Bientôt")
text("TID_CARD_MAX", "Maxed", "Maximal", "Au maximum")
text("TID_LIST_PROMPT_TITLE", "Update the list", "Liste aktualisieren", "Mettre à jour la liste")
text("TID_LIST_PROMPT_TEXT", "%s, look for the next one?", "%s, nach dem nächsten suchen?", "%s, chercher le suivant ?")
text("TID_COLLECTION", "Collection", "Sammlung", "Collection")
text("TID_DEFAULT_ENTRY", "Entry", "Eintrag", "Entrée")
text("TID_EVENT_OFFER", "Event offer", "Event-Angebot", "Offre d'événement")
text("TID_OFFER_POPUP", "A special offer is waiting for you!", "Ein Sonderangebot wartet auf dich!", "Une offre spéciale t'attend !")
text("TID_PLAYER_TAG_EMPTY", "Type a player tag first.", "Gib zuerst ein Spieler-Tag ein.", "Saisis d'abord un tag de joueur.")
text("TID_PLAYER_TAG_INVALID", "That player tag is not valid.", "Dieses Spieler-Tag ist ungültig.", "Ce tag de joueur n'est pas valide.")
text("TID_ENTRY_NOT_SELECTED", "Nothing is selected there yet.", "Dort ist noch nichts ausgewählt.", "Rien n'y est encore choisi.")
text("TID_FIRST_BATTLE_PROMPT", "Play your first battle to open the home!", "Spiel deinen ersten Kampf, um dein Zuhause zu öffnen!", "Joue ton premier combat pour ouvrir ta base !")
text("TID_OWNED_COUNT", "Owned: <COUNT>", "Im Besitz: <COUNT>", "Possédés : <COUNT>")
text("TID_PROGRESS_ROW", "<B> of <A> done, <C> to go", "<B> von <A> erledigt, noch <C>", "<B> sur <A> faits, encore <C>")
text("TID_POPUPS_CLOSED", "Popups closed", "Fenster geschlossen", "Fenêtres fermées")
text("TID_HOME_STATUS_NOTICE", "Your home is up to date", "Dein Zuhause ist aktuell", "Ta base est à jour")
# The home's own notices: a notice popup's floating text, the fixed message, the delivery popup and a
# row's message (its key ends with the row's name in upper case).
text("TID_HOME_NOTICE", "News for your home", "Neues für dein Zuhause", "Du nouveau pour ta base")
text("TID_HOME_FIXED_MESSAGE", "Done!", "Erledigt!", "C'est fait !")
text("TID_HOME_DELIVERY", "A delivery arrived", "Eine Lieferung ist da", "Une livraison est arrivée")
text("TID_HOME_LINKED_NOTICE", "Notice: <TEXT>", "Hinweis: <TEXT>", "Avis : <TEXT>")
text("TID_ROW_MESSAGE_ARCHER", "Archer +<VALUE>", "Bogenschütze +<VALUE>", "Archer +<VALUE>")
text("TID_GROUP_INVITE_STANDING", "You cannot join a group yet", "Du kannst noch keiner Gruppe beitreten", "Tu ne peux pas encore rejoindre de groupe")
text("TID_GROUP_INVITE_CLOSED", "Group invitations are not open to you yet", "Gruppeneinladungen stehen dir noch nicht offen", "Les invitations de groupe ne te sont pas encore ouvertes")
text("TID_GROUP_INVITE_SAME", "You are in this player's group already", "Du bist schon in der Gruppe dieses Spielers", "Tu es déjà dans le groupe de ce joueur")
text("TID_PRICE_FREE", "Free", "Gratis", "Gratuit")
text("TID_MISSING_PRICE", "Price", "Preis", "Prix")
text("TID_MISSING_RESOURCE_1", "Missing gold", "Fehlendes Gold", "Or manquant")
text("TID_MISSING_RESOURCE_2", "Missing gems", "Fehlende Juwelen", "Gemmes manquantes")
text("TID_RESOURCE_AMOUNT", "Amount", "Menge", "Quantité")
text("TID_PURCHASE_FAILED", "The purchase failed.", "Der Kauf ist fehlgeschlagen.", "L'achat a échoué.")
text("TID_QUEUED_REWARD", "A reward is waiting", "Eine Belohnung wartet", "Une récompense t'attend")
text("TID_REMOVE_TARGET_TITLE", "Remove?", "Entfernen?", "Retirer ?")
text("TID_REMOVE_TARGET", "Remove target", "Ziel entfernen", "Retirer l'objectif")
text("TID_LIST_WATCH_GAVE_UP", "No entry could be joined.", "Keinem Eintrag konnte beigetreten werden.", "Aucune entrée n'a pu être rejointe.")
text("TID_LIST_WATCH_JOINING", "Already joining.", "Beitritt läuft bereits.", "Déjà en train de rejoindre.")
text("TID_SHARE_CODE_COPIED", "Code copied", "Code kopiert", "Code copié")
text("TID_REWARD_ITEM", "Reward", "Belohnung", "Récompense")
text("TID_REWARD_ITEM_IN_OFFER", "In the offer", "Im Angebot", "Dans l'offre")
text("TID_REWARD_ITEM_NEW", "New for you", "Neu für dich", "Nouveau pour toi")
text("TID_REWARD_SLOT", "Slot", "Platz", "Emplacement")
# The reward item view: amounts, captions, fixed titles by type, an item's state; the gear cards' states.
text("TID_REWARD_AMOUNT", "x<AMOUNT>", "x<AMOUNT>", "x<AMOUNT>")
text("TID_REWARD_AMOUNT_CAPTION", "Amount", "Menge", "Quantité")
text("TID_REWARD_CAPTION", "Random", "Zufällig", "Aléatoire")
text("TID_REWARD_RARITY", "<NAME> <TEXT>", "<NAME> <TEXT>", "<NAME> <TEXT>")
text("TID_REWARD_SHOWCASE", "A <TEXT> character", "Ein Charakter: <TEXT>", "Un personnage : <TEXT>")
text("TID_REWARD_FRAMED_ITEM", "Item", "Gegenstand", "Objet")
for _n, (_en, _de, _fr) in enumerate([("Common", "Gewöhnlich", "Commun"), ("Rare", "Selten", "Rare"),
                                      ("Super rare", "Sehr selten", "Très rare"), ("Epic", "Episch", "Épique"),
                                      ("Mythic", "Mythisch", "Mythique"), ("Legendary", "Legendär", "Légendaire"),
                                      ("Special", "Besonders", "Spécial")]):
    text(f"TID_RARITY_{_n}", _en, _de, _fr)
text("TID_REWARD_NEW_CHARACTER", "New character", "Neuer Charakter", "Nouveau personnage")
text("TID_REWARD_BANNER", "New", "Neu", "Nouveau")
text("TID_REWARD_FURTHER", "Unlocked", "Freigeschaltet", "Débloqué")
text("TID_REWARD_ROW_SUBTITLE", "Character", "Charakter", "Personnage")
text("TID_REWARD_ITEM_READY", "Ready", "Bereit", "Prêt")
text("TID_REWARD_ITEM_STOCK", "In stock", "Vorrätig", "En stock")
text("TID_REWARD_ITEM_LOCKED", "New", "Neu", "Nouveau")
text("TID_REWARD_OWNED", "Owned", "Im Besitz", "Possédé")
text("TID_REWARD_STAR_ITEM", "Star item", "Sterngegenstand", "Objet étoile")
text("TID_REWARD_GEAR", "Gear", "Ausrüstung", "Équipement")
text("TID_REWARD_STAGE_19", "Look", "Aussehen", "Apparence")
text("TID_REWARD_STAGE_25", "Order", "Reihenfolge", "Ordre")
text("TID_REWARD_STAGE_35", "Place", "Ort", "Lieu")
text("TID_REWARD_TYPE_18_TITLE", "Bonus", "Bonus", "Bonus")
text("TID_REWARD_TYPE_44_TITLE", "Bonus", "Bonus", "Bonus")
text("TID_REWARD_TYPE_29_TITLE", "Profile icon", "Profilsymbol", "Icône de profil")
text("TID_REWARD_PASS_FULL", "Full pass", "Voller Pass", "Passe complet")
text("TID_REWARD_PASS", "Pass", "Pass", "Passe")
text("TID_REWARD_POINTS_A", "Points", "Punkte", "Points")
text("TID_REWARD_POINTS_B", "for every character", "für jeden Charakter", "pour chaque personnage")
text("TID_REWARD_LEVEL_A", "Level points", "Stufenpunkte", "Points de niveau")
text("TID_REWARD_LEVEL_B", "for one character", "für einen Charakter", "pour un personnage")
text("TID_REWARD_PROFILE_ICON", "Profile icon", "Profilsymbol", "Icône de profil")
text("TID_REWARD_PLAYER_ICON", "Player icon", "Spielersymbol", "Icône de joueur")
text("TID_REWARD_EVENT_ICON", "Event icon", "Eventsymbol", "Icône d'événement")
text("TID_REWARD_TEAM_ICON", "Team icon", "Teamsymbol", "Icône d'équipe")
text("TID_REWARD_CLUB_ICON", "Club icon", "Clubsymbol", "Icône de club")
text("TID_REWARD_NEW_LOOK", "New look", "Neues Aussehen", "Nouvelle apparence")
text("TID_ITEM_NEW", "New", "Neu", "Nouveau")
text("TID_ITEM_HINT_READY", "Ready to use", "Bereit", "Prêt")
text("TID_ITEM_HINT_STOCK", "In stock", "Auf Lager", "En stock")
text("TID_ITEM_SELECTED", "Selected", "Gewählt", "Choisi")
text("TID_ITEM_STATUS", "Equipped", "Ausgerüstet", "Équipé")
# The words of items and reward entries (the reward entry texts): an item's name and information, the name
# of a two-part reward group, the full pass, a look of a category.
text("TID_ITEM_NAME", "<NAME>", "<NAME>", "<NAME>")
text("TID_ITEM_NAME_SKIN", "<NAME> look", "Aussehen <NAME>", "Apparence <NAME>")
text("TID_ITEM_NAME_PREFIX", "New:", "Neu:", "Nouveau :")
text("TID_ITEM_INFO", "<NAME>\\n<DESCRIPTION>", "<NAME>\\n<DESCRIPTION>", "<NAME>\\n<DESCRIPTION>")
text("TID_ITEM_INFO_SKIN", "Look: <NAME>\\n<DESCRIPTION>", "Aussehen: <NAME>\\n<DESCRIPTION>",
     "Apparence : <NAME>\\n<DESCRIPTION>")
text("TID_REWARD_GROUP_NAME", "<FIRST> <SECOND>", "<FIRST> <SECOND>", "<FIRST> <SECOND>")
text("TID_REWARD_TEXT_TYPE_37_PAIR", "The full pass", "Der volle Pass", "Le passe complet")
text("TID_REWARD_TEXT_VARIANT", "A <KIND> look", "Ein Aussehen: <KIND>", "Une apparence : <KIND>")
text("TID_REWARD_COUNTER", "x<NUMBER>", "x<NUMBER>", "x<NUMBER>")
text("TID_REWARD_COUNTER_DAYS", "Lasts\\n<VALUE> days", "Hält\\n<VALUE> Tage", "Dure\\n<VALUE> jours")
text("TID_REWARD_COUNTER_USES", "Uses left\\n<VALUE>", "Übrige Einsätze\\n<VALUE>", "Utilisations\\n<VALUE>")
text("TID_REWARD_CHOICE_OF_CLASS", "A <CLASS> of your choice", "Ein <CLASS> deiner Wahl", "Un <CLASS> de ton choix")
text("TID_REWARD_ORDER_FLAGGED", "Featured order", "Hervorgehobene Reihenfolge", "Ordre en vedette")
text("TID_REWARD_CHOICES_OF_CLASS", "<CLASS>s of your choice", "<CLASS> deiner Wahl", "Des <CLASS> de ton choix")
text("TID_PROFILE_STATE_4", "The player is busy", "Der Spieler ist beschäftigt", "Le joueur est occupé")
text("TID_PROFILE_STATE_5", "The player is away", "Der Spieler ist abwesend", "Le joueur est absent")
text("TID_PROFILE_STATE_6", "The limit is <VALUE>", "Die Grenze ist <VALUE>", "La limite est <VALUE>")
text("TID_PROFILE_STATE_7", "Not possible now", "Gerade nicht möglich", "Impossible pour le moment")
text("TID_PROFILE_STATE_7_DEFAULT", "Not possible now", "Gerade nicht möglich", "Impossible pour le moment")
text("TID_PROFILE_STATE_DEFAULT", "Something went wrong", "Etwas ist schiefgegangen", "Une erreur est survenue")
text("TID_PROFILE_CHECK_3", "The player cannot be reached", "Der Spieler ist nicht erreichbar", "Le joueur est injoignable")
text("TID_PROFILE_CHECK_DEFAULT", "The player did not answer", "Der Spieler hat nicht geantwortet", "Le joueur n'a pas répondu")
text("TID_PROFILE_BUSY", "<NAME> is in a battle", "<NAME> ist in einem Kampf", "<NAME> est en combat")
text("TID_PROFILE_SOMEONE", "A player", "Ein Spieler", "Un joueur")
text("TID_PROFILE_NOTICE", "<NAME> accepted", "<NAME> hat angenommen", "<NAME> a accepté")
text("TID_PROFILE_NOTICE_REFUSED", "<NAME> declined", "<NAME> hat abgelehnt", "<NAME> a refusé")
text("TID_RANKING_NO_NAME", "Unknown player", "Unbekannter Spieler", "Joueur inconnu")
text("TID_RANKING_NO_GROUP", "No details", "Keine Angaben", "Aucun détail")
text("TID_GROUP_JOIN_SAME", "You are in this group already", "Du bist schon in dieser Gruppe",
     "Vous êtes déjà dans ce groupe")
text("TID_GROUP_JOIN_SWITCH", "Leave your group and join <NAME>?", "Deine Gruppe verlassen und <NAME> beitreten?",
     "Quitter votre groupe et rejoindre <NAME> ?")
text("TID_GROUP_EVENT_TITLE", "Group event", "Gruppenereignis", "Événement de groupe")
text("TID_RANKING_MEMBERS", "Members", "Mitglieder", "Membres")
text("TID_SEASON_RANKING_TITLE", "Season ranking", "Saisonrangliste", "Classement de la saison")
text("TID_SEASON_RANKING_CURRENT", "This season", "Diese Saison", "Cette saison")
text("TID_SEASON_RANKING_PREVIOUS", "Last season", "Letzte Saison", "Saison dernière")
text("TID_SEASON_RANKING_RANGES", "Ranges", "Stufen", "Paliers")
text("TID_SEASON_RANKING_NOTE", "The season's best players", "Die besten Spieler der Saison",
     "Les meilleurs joueurs de la saison")
text("TID_SEASON_RANKING_NOTE_ALT", "Rewards are given at the season's end", "Belohnungen gibt es am Saisonende",
     "Les récompenses sont données en fin de saison")
text("TID_SEASON_RANKING_INFO", "Your place this season", "Dein Platz in dieser Saison", "Votre place cette saison")
text("TID_SEASON_RANKING_HINT", "Lists refresh every few minutes", "Listen werden alle paar Minuten erneuert",
     "Les listes sont actualisées toutes les quelques minutes")
text("TID_SEASON_RANKING_SCOPE_NUMBER", "Region <NUMBER>", "Region <NUMBER>", "Région <NUMBER>")
text("TID_SEASON_RANKING_SCOPE_NAME", "<NAME>", "<NAME>", "<NAME>")
text("TID_ROW_UNAVAILABLE", "Not available", "Nicht verfügbar", "Non disponible")
text("TID_TRACK", "Track", "Pfad", "Parcours")
text("TID_NUMBER_RANGE", "<first>–<second>", "<first>–<second>", "<first>–<second>")
text("TID_SERVER_ERROR_A", "The server could not do that right now.", "Der Server konnte das gerade nicht tun.",
     "Le serveur n'a pas pu le faire pour l'instant.")
text("TID_SERVER_ERROR_B", "That is not possible right now.", "Das ist gerade nicht möglich.", "Ce n'est pas possible pour l'instant.")
text("TID_SERVER_MESSAGE_TITLE", "Message", "Nachricht", "Message")
text("TID_SERVER_MESSAGE_1", "Notice", "Hinweis", "Avis")
text("TID_SERVER_MESSAGE_2", "Maintenance", "Wartung", "Maintenance")
text("TID_SERVER_MESSAGE_3", "Warning", "Warnung", "Avertissement")
text("TID_SERVER_MESSAGE_CLOSE", "OK", "OK", "OK")
text("TID_SERVER_VALUE", "Value: <VALUE>", "Wert: <VALUE>", "Valeur : <VALUE>")
text("TID_SERVER_WAIT_1", "Done.", "Erledigt.", "Terminé.")
text("TID_SERVER_WAIT_2", "Not possible right now.", "Gerade nicht möglich.", "Impossible pour l'instant.")
text("TID_SERVER_WAIT_DEFAULT", "Something went wrong.", "Etwas ist schiefgelaufen.", "Un problème est survenu.")
text("TID_SERVER_ROW_RESULT_0", "<NAME> is yours.", "<NAME> gehört dir.", "<NAME> est à vous.")
text("TID_SERVER_ROW_RESULT_1", "<NAME> is not available.", "<NAME> ist nicht verfügbar.", "<NAME> n'est pas disponible.")
text("TID_SERVER_ANSWER_20112_1", "The account request was refused (1).", "Die Kontoanfrage wurde abgelehnt (1).", "La demande de compte a été refusée (1).")
text("TID_SERVER_ANSWER_20112_2", "The account request was refused (2).", "Die Kontoanfrage wurde abgelehnt (2).", "La demande de compte a été refusée (2).")
text("TID_SERVER_ANSWER_20112_4", "The account request was refused (4).", "Die Kontoanfrage wurde abgelehnt (4).", "La demande de compte a été refusée (4).")
text("TID_SERVER_ANSWER_20112_5", "The account request was refused (5).", "Die Kontoanfrage wurde abgelehnt (5).", "La demande de compte a été refusée (5).")
text("TID_SERVER_ANSWER_20112_7", "The account request was refused (7).", "Die Kontoanfrage wurde abgelehnt (7).", "La demande de compte a été refusée (7).")
text("TID_SERVER_ANSWER_20112_8", "The account request was refused (8).", "Die Kontoanfrage wurde abgelehnt (8).", "La demande de compte a été refusée (8).")
text("TID_SERVER_ANSWER_20112_DEFAULT", "The account request was refused.", "Die Kontoanfrage wurde abgelehnt.", "La demande de compte a été refusée.")
text("TID_SERVER_ANSWER_20117_1", "Your account was updated.", "Dein Konto wurde aktualisiert.", "Votre compte a été mis à jour.")
text("TID_SERVER_ANSWER_20117_2", "The account request is waiting.", "Die Kontoanfrage wartet.", "La demande de compte est en attente.")
text("TID_SERVER_ANSWER_20117_3", "The account request could not be completed.", "Die Kontoanfrage konnte nicht abgeschlossen werden.", "La demande de compte n'a pas pu aboutir.")
text("TID_HOME_LOGIC_RESUMED_0", "You are back in your home.", "Du bist wieder in deinem Zuhause.", "Vous êtes de retour chez vous.")
text("TID_HOME_LOGIC_RESUMED_1", "The game can go on.", "Das Spiel kann weitergehen.", "Le jeu peut continuer.")
text("TID_HOME_LOGIC_RESUMED_2", "The match could not start.", "Das Match konnte nicht beginnen.", "Le match n'a pas pu commencer.")
text("TID_HOME_LOGIC_RESUMED_3", "The server has ended the wait.", "Der Server hat das Warten beendet.", "Le serveur a mis fin à l'attente.")
text("TID_INFO_PAGES_TIP", "Tap the arrows to read every page.", "Tippe auf die Pfeile, um jede Seite zu lesen.", "Touchez les flèches pour lire chaque page.")
text("TID_SERVER_ANSWER_20117_6", "The account is already linked.", "Das Konto ist bereits verknüpft.", "Le compte est déjà associé.")
text("TID_SERVER_ANSWER_20501_1", "Friend request: answer 1.", "Freundschaftsanfrage: Antwort 1.", "Demande d'ami : réponse 1.")
text("TID_SERVER_ANSWER_20501_2", "Friend request: answer 2.", "Freundschaftsanfrage: Antwort 2.", "Demande d'ami : réponse 2.")
text("TID_SERVER_ANSWER_20501_3", "Friend request: answer 3.", "Freundschaftsanfrage: Antwort 3.", "Demande d'ami : réponse 3.")
text("TID_SERVER_ANSWER_20501_4", "Friend request: answer 4.", "Freundschaftsanfrage: Antwort 4.", "Demande d'ami : réponse 4.")
text("TID_SERVER_ANSWER_20501_DEFAULT", "The friend request was not sent.", "Die Freundschaftsanfrage wurde nicht gesendet.", "La demande d'ami n'a pas été envoyée.")
text("TID_SERVER_ANSWER_22109_0", "Done.", "Erledigt.", "C'est fait.")
text("TID_SERVER_ANSWER_22109_1", "Not possible right now.", "Gerade nicht möglich.", "Impossible pour l'instant.")
text("TID_SERVER_ANSWER_22109_DEFAULT", "Something went wrong.", "Etwas ist schiefgelaufen.", "Une erreur est survenue.")
text("TID_SERVER_ANSWER_24116_0", "Done.", "Erledigt.", "C'est fait.")
text("TID_SERVER_ANSWER_24116_1", "Not possible right now.", "Gerade nicht möglich.", "Impossible pour l'instant.")
text("TID_SERVER_ANSWER_24116_DEFAULT", "Something went wrong.", "Etwas ist schiefgelaufen.", "Une erreur est survenue.")
text("TID_SERVER_ANSWER_24117_0", "That did not work.", "Das hat nicht geklappt.", "Cela n'a pas marché.")
text("TID_SERVER_ANSWER_24117_1", "Done.", "Erledigt.", "C'est fait.")
text("TID_ACCOUNT_OFFER_NO_ID", "No account to switch to.", "Kein Konto zum Wechseln.", "Aucun compte vers lequel basculer.")


def group_result_texts():
    # The group results' notices (app/GroupEntryLists.h): TID_GROUP_RESULT_<code>, their <TIME> the result's
    # value as a time span. Code 114 opens the group event popup and shows no notice.
    text("TID_GROUP_RESULT_20", "A new pair is ready for your group (<TIME>).",
         "Ein neues Paar ist für deine Gruppe bereit (<TIME>).", "Une nouvelle paire est prête pour ton groupe (<TIME>).")
    text("TID_GROUP_RESULT_70", "The group request was closed (<TIME>).", "Die Gruppenanfrage wurde geschlossen (<TIME>).",
         "La demande de groupe a été fermée (<TIME>).")
    text("TID_GROUP_RESULT_81", "The group request was declined. Try again in <TIME>.",
         "Die Gruppenanfrage wurde abgelehnt. Versuche es in <TIME> erneut.",
         "La demande de groupe a été refusée. Réessaie dans <TIME>.")
    text("TID_GROUP_RESULT_82", "The group request has expired (<TIME>).", "Die Gruppenanfrage ist abgelaufen (<TIME>).",
         "La demande de groupe a expiré (<TIME>).")
    text("TID_GROUP_RESULT_113", "The group event has ended (<TIME>).", "Das Gruppenereignis ist beendet (<TIME>).",
         "L'événement de groupe est terminé (<TIME>).")


group_result_texts()
text("TID_NAMED_OPPONENT", "Training dummy", "Trainingspuppe", "Mannequin d'entraînement")
# Keyword texts of the ability descriptions.
text("TID_KEYWORD_ATTACK", "Attack", "Angriff", "Attaque")
text("TID_KEYWORD_DEFENSE", "Defense", "Verteidigung", "Défense")
text("TID_KEYWORD_SPEED", "Speed", "Tempo", "Vitesse")
text("TID_KEYWORD_HEALTH", "Health", "Gesundheit", "Santé")
text("TID_KEYWORD_DAMAGE", "Damage", "Schaden", "Dégâts")
text("TID_KEYWORD_RANGE", "Range", "Reichweite", "Portée")
text("TID_KEYWORD_HEAL", "Heal", "Heilung", "Soin")
text("TID_KEYWORD_SHIELD", "Shield", "Schild", "Bouclier")
text("TID_KEYWORD_SPECIAL", "Special", "Spezial", "Spécial")
# Friends, groups and the account bridges (<TIME>, <WHEN>, <N> replaced by the code).
text("TID_MEMBER_YOU", "You", "Du", "Toi")
text("TID_MEMBER_OFFLINE", "Offline", "Offline", "Hors ligne")
text("TID_MEMBER_ONLINE", "Online", "Online", "En ligne")
text("TID_MEMBER_IN_BATTLE", "In battle for <TIME>", "Seit <TIME> im Kampf", "En combat depuis <TIME>")
text("TID_MEMBER_WATCHING", "Watching a battle for <TIME>", "Schaut seit <TIME> einen Kampf", "Regarde un combat depuis <TIME>")
text("TID_MEMBER_IN_SHOP", "In the shop", "Im Laden", "Dans la boutique")
text("TID_MEMBER_EDITING", "Editing a map for <TIME>", "Bearbeitet seit <TIME> eine Karte", "Modifie une carte depuis <TIME>")
text("TID_MEMBER_QUEUED", "Looking for a battle for <TIME>", "Sucht seit <TIME> einen Kampf", "Cherche un combat depuis <TIME>")
text("TID_MEMBER_IN_ROOM", "In a team room", "In einem Teamraum", "Dans un salon d'équipe")
text("TID_MEMBER_AWAY", "Away for <TIME>", "Seit <TIME> abwesend", "Absent depuis <TIME>")
text("TID_MEMBER_BUSY_FLAGGED", "Busy, not to be disturbed, for <TIME>", "Seit <TIME> beschäftigt, bitte nicht stören",
     "Occupé, ne pas déranger, depuis <TIME>")
text("TID_MEMBER_BUSY", "Busy for <TIME>", "Seit <TIME> beschäftigt", "Occupé depuis <TIME>")
text("TID_LAST_SEEN", "Last seen <WHEN>", "Zuletzt gesehen <WHEN>", "Vu pour la dernière fois <WHEN>")
text("TID_LAST_SEEN_RECENTLY", "recently", "kürzlich", "récemment")
text("TID_LAST_SEEN_DAYS", "Last seen <N> days ago", "Vor <N> Tagen zuletzt gesehen", "Vu pour la dernière fois il y a <N> jours")
text("TID_LAST_SEEN_HOURS", "Last seen <N> hours ago", "Vor <N> Stunden zuletzt gesehen", "Vu pour la dernière fois il y a <N> heures")
text("TID_KAKAO_ERROR", "Kakao reported an error.", "Kakao meldet einen Fehler.", "Kakao signale une erreur.")
text("TID_KAKAO_ERROR_FINAL", "Kakao cannot be used right now.", "Kakao kann gerade nicht genutzt werden.",
     "Kakao ne peut pas être utilisé pour l'instant.")
text("TID_KAKAO_ERROR_7001", "The Kakao log-in was cancelled.", "Die Kakao-Anmeldung wurde abgebrochen.", "La connexion Kakao a été annulée.")
text("TID_KAKAO_ERROR_7002", "The Kakao log-in failed.", "Die Kakao-Anmeldung ist fehlgeschlagen.", "La connexion Kakao a échoué.")
text("TID_KAKAO_ERROR_7101", "This friend cannot be invited now.", "Dieser Freund kann jetzt nicht eingeladen werden.",
     "Cet ami ne peut pas être invité maintenant.")
# A game link opened while a battle runs.
text("TID_LINK_WAITS_FOR_BATTLE", "Finish the battle first, then open the link again.",
     "Beende zuerst den Kampf und öffne den Link dann erneut.", "Terminez d'abord le combat, puis rouvrez le lien.")
# The team draft and its rooms.
text("TID_DRAFT_ALREADY_BANNED", "Already banned", "Schon gebannt", "Déjà banni")
text("TID_DRAFT_ALREADY_CHOSEN", "Already chosen", "Schon gewählt", "Déjà choisi")
text("TID_DRAFT_BANNED", "Banned", "Gebannt", "Banni")
text("TID_DRAFT_BAN_CHOSEN", "Ban?", "Bannen?", "Bannir ?")
text("TID_DRAFT_BAN_PHASE", "Ban a character", "Banne einen Charakter", "Bannis un personnage")
text("TID_DRAFT_FINAL", "Picks are in", "Die Wahl steht", "Les choix sont faits")
text("TID_DRAFT_HINT_BOTH", "Collect gear and star items for this character", "Sammle Ausrüstung und Sterne für diesen Charakter",
     "Récupère de l'équipement et des étoiles pour ce personnage")
text("TID_DRAFT_HINT_GEAR", "Collect gear for this character", "Sammle Ausrüstung für diesen Charakter",
     "Récupère de l'équipement pour ce personnage")
text("TID_DRAFT_HINT_STAR", "Collect star items for this character", "Sammle Sterne für diesen Charakter",
     "Récupère des étoiles pour ce personnage")
text("TID_DRAFT_HINT_READY", "Ready for battle", "Bereit zum Kampf", "Prêt au combat")
text("TID_DRAFT_LOOKING", "looks", "schaut", "regarde")
text("TID_DRAFT_LOOKING_MANY", "looking", "schauen", "regardent")
text("TID_DRAFT_OWN_TURN", "Your team picks", "Dein Team wählt", "Ton équipe choisit")
text("TID_DRAFT_OPP_TURN", "Opponents pick", "Die Gegner wählen", "Les adversaires choisissent")
text("TID_DRAFT_PICK_VIEW", "Choose your pick", "Triff deine Wahl", "Fais ton choix")
text("TID_DRAFT_SHOW_BANS", "Bans", "Banns", "Bannis")
text("TID_DRAFT_SHOW_PICKS", "Picks", "Wahlen", "Choix")
text("TID_DRAFT_SORT_0", "Rarity", "Seltenheit", "Rareté")
text("TID_DRAFT_SORT_1", "Rarity down", "Seltenheit absteigend", "Rareté décroissante")
text("TID_DRAFT_SUGGESTION_SENT", "Suggestion sent", "Vorschlag gesendet", "Suggestion envoyée")
text("TID_DRAFT_SUGGESTS", "suggests", "schlägt vor", "suggère")
text("TID_DRAFT_SUGGEST_HINT", "Choose a character to suggest", "Wähle einen Charakter zum Vorschlagen",
     "Choisis un personnage à suggérer")
text("TID_DRAFT_VALUE", "Value", "Wert", "Valeur")
text("TID_DRAFT_NO_PICK", "No character yet", "Noch kein Charakter", "Pas encore de personnage")
text("TID_DRAFT_WAITING", "Waiting", "Warten", "En attente")
text("TID_DRAFT_YOUR_CHOICE", "Your pick", "Deine Wahl", "Ton choix")
text("TID_DRAFT_YOUR_TURN", "Your turn!", "Du bist dran!", "À toi !")
text("TID_LEVEL_SHORT", "Lv", "St.", "Niv.")
text("TID_ROOM_FOUND", "Room found!", "Raum gefunden!", "Salon trouvé !")
text("TID_ROOM_SEARCHING", "Looking for a room", "Suche einen Raum", "Recherche d'un salon")
text("TID_ROOM_WAIT_COUNTS", "<N> / <M>", "<N> / <M>", "<N> / <M>")
text("TID_MATCHMAKING_CANCEL", "Cancel", "Abbrechen", "Annuler")
text("TID_MATCHMAKING_COUNTS", "<FOUND> / <NEEDED>", "<FOUND> / <NEEDED>", "<FOUND> / <NEEDED>")
text("TID_MATCHMAKING_PARTY", "Party <A> of <B>", "Gruppe <A> von <B>", "Groupe <A> sur <B>")
text("TID_MATCHMAKING_SEARCH", "Finding a match", "Suche ein Spiel", "Recherche d'une partie")
text("TID_MATCHMAKING_SOLO", "Searching for a battle", "Suche einen Kampf", "Recherche d'un combat")
text("TID_MATCHMAKING_TIP", "Tip", "Tipp", "Astuce")
text("TID_SHARE_CODE_TEXT", "{name} shares a code with you", "{name} teilt einen Code mit dir", "{name} partage un code avec toi")
text("TID_SHARE_CODE_TITLE", "Share your code", "Teile deinen Code", "Partage ton code")
text("TID_SHARE_CODE_LINK", "Open the link", "Öffne den Link", "Ouvre le lien")
text("TID_SHARE_DONE_TITLE", "Copied", "Kopiert", "Copié")
text("TID_SHARE_DONE_TEXT", "The link is ready to paste.", "Der Link ist bereit zum Einfügen.", "Le lien est prêt à être collé.")
text("TID_TEAM_SHARE_NO_ROOM", "You have no team to share yet.", "Du hast noch kein Team zum Teilen.", "Tu n'as pas encore d'équipe à partager.")
text("TID_TEAM_SHARE_TEXT", "Join {name}'s team!", "Tritt dem Team von {name} bei!", "Rejoins l'équipe de {name} !")
text("TID_TEAM_SHARE_TITLE", "Share your team", "Teile dein Team", "Partage ton équipe")
text("TID_TEAM_SHARE_DONE_TITLE", "Copied", "Kopiert", "Copié")
text("TID_TEAM_SHARE_DONE_TEXT", "The team link is ready to paste.", "Der Team-Link ist bereit zum Einfügen.", "Le lien de l'équipe est prêt à être collé.")
# Keys the code builds or names without the TID_ prefix, as far as the running client meets them: the
# level badge ({0} the number) and the notice the sample server sends (code 7; <NAME> the sender).
text("level_badge_level", "Level {0}", "Stufe {0}", "Niveau {0}")
text("level_badge_caption", "Level", "Stufe", "Niveau")
text("level_badge_number", "{0}", "{0}", "{0}")
text("TID_SERVER_NOTICE_7", "<NAME> sent you a message.", "<NAME> hat dir eine Nachricht geschickt.",
     "<NAME> t'a envoyé un message.")
# The screen popups: the message popup's button, the direct-navigation panel, the information popup (four
# sections; the rows of a section end at the first row key without a text, <VALUE> the value shown), the
# watch popup, the two-tab row popup and the link popup.
text("TID_MESSAGE_POPUP_OK", "OK", "OK", "OK")
text("TID_DIRECT_NAV_TITLE", "Details", "Details", "Détails")
text("TID_INFO_POPUP_TITLE", "How it works", "So funktioniert es", "Comment ça marche")
text("TID_INFO_SECTION_NOTE", "Seasons so far: <VALUE>", "Bisherige Saisons: <VALUE>", "Saisons jusqu'ici : <VALUE>")
INFO_SECTIONS = [
    (("Battles", "Kämpfe", "Combats"), ("Win to climb.", "Gewinne, um aufzusteigen.", "Gagnez pour monter."),
     [("Each win adds points.", "Jeder Sieg bringt Punkte.", "Chaque victoire rapporte des points."),
      ("A loss takes some away.", "Eine Niederlage kostet Punkte.", "Une défaite en retire."),
      ("A draw changes nothing.", "Ein Unentschieden ändert nichts.", "Un match nul ne change rien.")]),
    (("Rewards", "Belohnungen", "Récompenses"), ("Claim them on the track.", "Hol sie dir auf der Leiste.", "Réclamez-les sur la piste."),
     [("Every tier has a reward.", "Jede Stufe hat eine Belohnung.", "Chaque palier a une récompense."),
      ("Unclaimed rewards wait.", "Offene Belohnungen warten.", "Les récompenses non réclamées attendent.")]),
    (("Seasons", "Saisons", "Saisons"), ("A season lasts four weeks.", "Eine Saison dauert vier Wochen.", "Une saison dure quatre semaines."),
     [("Points reset when it ends.", "Am Ende werden die Punkte zurückgesetzt.", "Les points repartent à zéro à la fin.")]),
    (("Friends", "Freunde", "Amis"), ("Play together for more.", "Spielt zusammen für mehr.", "Jouez ensemble pour plus."), []),
]
for section, (title, body, rows) in enumerate(INFO_SECTIONS, start=1):
    text(f"TID_INFO_SECTION_{section}_TITLE", *title)
    text(f"TID_INFO_SECTION_{section}_TEXT", *body)
    for row, texts in enumerate(rows, start=1):
        text(f"TID_INFO_SECTION_{section}_ROW_{row}", *texts)
text("TID_INFO_MORE", "Show all", "Alle zeigen", "Tout afficher")
text("TID_INFO_ENTRY_1", "Battles", "Kämpfe", "Combats")
text("TID_INFO_ENTRY_2", "Rewards", "Belohnungen", "Récompenses")
text("TID_INFO_ENTRY_3", "Seasons", "Saisons", "Saisons")
text("TID_INFO_ENTRY_4", "Friends", "Freunde", "Amis")
text("TID_WATCH_POPUP_TITLE", "Please wait", "Bitte warten", "Veuillez patienter")
text("TID_WATCH_POPUP_TEXT", "Waiting for the server…", "Warten auf den Server…", "En attente du serveur…")
text("TID_WATCH_POPUP_DONE", "Ready!", "Bereit!", "Prêt !")
text("TID_TWO_TAB_TITLE", "Row details", "Zeilendetails", "Détails de la ligne")
text("TID_TWO_TAB_ROW", "Row", "Zeile", "Ligne")
text("TID_TWO_TAB_CACHED", "Stock", "Vorrat", "Réserve")
text("TID_LINK_POPUP_CLOSE", "Close", "Schließen", "Fermer")
text("TID_LINK_POPUP_OPEN", "Open", "Öffnen", "Ouvrir")
text("TID_OFFER_POPUP_REFRESH", "Refresh", "Aktualisieren", "Actualiser")
text("TID_OFFER_POPUP_SELECTED", "Best offer", "Bestes Angebot", "Meilleure offre")
text("TID_ROW_STAGE_GO", "Go", "Los", "Go")
text("TID_CAPTURE_POPUP_CLOSE", "Close", "Schließen", "Fermer")
text("TID_CAPTURE_POPUP_SHARE", "Share", "Teilen", "Partager")
# The title of a text a game web page shares.
text("TID_WEB_SHARE_TITLE", "Shared from the game", "Aus dem Spiel geteilt", "Partagé depuis le jeu")
text("TID_WEB_POPUP_TITLE", "News", "Neuigkeiten", "Actualités")
text("TID_DRAFT_INTRO_TITLE", "Team draft", "Team-Auswahl", "Sélection d'équipe")
text("TID_DRAFT_INTRO_MAP", "Arena", "Arena", "Arène")
text("TID_MAP_INFO_NO_TICKETS", "You have no tickets for this event yet.", "Du hast noch keine Tickets für dieses Event.", "Tu n'as pas encore de tickets pour cet événement.")
text("TID_MODE_CARD_EVENT_NUMBER", "Event <number>", "Event <number>", "Événement <number>")
# The theme popups' texts (battle_view/theme/).
text('TID_THEME_SPRING', 'Spring festival', 'Frühlingsfest', 'Fête du printemps')
text('TID_THEME_TEXT_A', '<TEXT>: level <LEVEL> again with <REWARD>', '<TEXT>: Stufe <LEVEL> erneut mit <REWARD>', '<TEXT> : niveau <LEVEL> encore avec <REWARD>')
text('TID_THEME_TEXT_B', '<TEXT>: level <LEVEL> brings <REWARD>', '<TEXT>: Stufe <LEVEL> bringt <REWARD>', '<TEXT> : le niveau <LEVEL> donne <REWARD>')
text('TID_THEME_TEXT_C', '<TEXT> again: <REWARD>', '<TEXT> erneut: <REWARD>', '<TEXT> encore : <REWARD>')
text('TID_THEME_TEXT_D', '<TEXT> has begun', '<TEXT> hat begonnen', '<TEXT> a commencé')
text('TID_THEME_STEP', 'Step <STEP>: <POINTS>/<SIZE>', 'Stufe <STEP>: <POINTS>/<SIZE>', 'Étape <STEP> : <POINTS>/<SIZE>')
text('TID_THEME_DONE', 'completed', 'abgeschlossen', 'terminé')
text('TID_THEME_GOING', 'in progress', 'läuft', 'en cours')
text('TID_THEME_COUNTER', '<POINTS> of <TOTAL>', '<POINTS> von <TOTAL>', '<POINTS> sur <TOTAL>')
text('TID_THEME_ENDS', 'Ends <INNER>', 'Endet <INNER>', 'Se termine <INNER>')
text('TID_THEME_TIME', 'in <TIME>', 'in <TIME>', 'dans <TIME>')
text('TID_THEME_TIME_SHORT', 'soon: <TIME>', 'bald: <TIME>', 'bientôt : <TIME>')
text('TID_THEME_TIME_LONG', 'today: <TIME>', 'heute: <TIME>', "aujourd'hui : <TIME>")
text('TID_THEME_CLAIMED', 'Claimed', 'Erhalten', 'Obtenu')
text('TID_THEME_PASS_FULL', 'Pass complete', 'Pass komplett', 'Pass complet')
text('TID_THEME_PASS_OPEN', 'Get the pass', 'Pass holen', 'Obtenir le pass')
text('TID_THEME_INFO_CHOSEN', 'Your choice: <SUM> points, pass <PASS>', 'Deine Wahl: <SUM> Punkte, Pass <PASS>', 'Ton choix : <SUM> points, pass <PASS>')
text('TID_THEME_INFO', '<SUM> points on the track, pass <PASS>', '<SUM> Punkte auf der Strecke, Pass <PASS>', '<SUM> points sur la piste, pass <PASS>')
text('TID_THEME_PIPS', '<PIPS> pips', '<PIPS> Punkte', '<PIPS> points')
text('TID_THEME_STATE_A', 'Not yet', 'Noch nicht', 'Pas encore')
text('TID_THEME_STATE_B', 'Come back later', 'Komm später wieder', 'Reviens plus tard')
text('TID_THEME_BUY', 'Buy the pass?', 'Pass kaufen?', 'Acheter le pass ?')
text('TID_THEME_REWARD_LEVEL', 'Level <LEVEL> reached', 'Stufe <LEVEL> erreicht', 'Niveau <LEVEL> atteint')
text('TID_THEME_REWARD', 'Theme reward', 'Themenbelohnung', 'Récompense du thème')
text('TID_THEME_START', 'A new theme', 'Ein neues Thema', 'Un nouveau thème')
text('TID_THEME_RENAME', 'Theme renamed', 'Thema umbenannt', 'Thème renommé')
text('TID_THEME_REWARD_OK', 'Collect', 'Einsammeln', 'Récupérer')
text('TID_THEME_RENAME_OK', 'Open', 'Öffnen', 'Ouvrir')
text('TID_THEME_RENAME_SEEN', 'Seen', 'Gesehen', 'Vu')
text('TID_THEME_RENAME_TEXT', 'Now called <NAME>', 'Jetzt <NAME>', 'Maintenant <NAME>')
text('TID_THEME_RENAMED', 'The theme has a new name', 'Das Thema hat einen neuen Namen', 'Le thème a un nouveau nom')
text('TID_ENTRY_ENDS_IN', 'Ends in <TIME>', 'Endet in <TIME>', 'Se termine dans <TIME>')
text('TID_ENTRY_STARTS_IN', 'Starts in <TIME>', 'Beginnt in <TIME>', 'Commence dans <TIME>')
text('TID_ENTRY_OPENS_IN', 'Opens in <TIME>', 'Öffnet in <TIME>', 'Ouvre dans <TIME>')
text('TID_ENTRY_RUNNING', 'Running: <TIME>', 'Läuft: <TIME>', 'En cours : <TIME>')
# The map screens' texts (battle_view/view: the map info popup, the mode cards, the map names).
text("TID_MODE_CARD_MODE_0", "Duel", "Duel", "Duel")
text("TID_MODE_0_TITLE", "Duel", "Duel", "Duel")
text("TID_MODE_CARD_MODE_1", "Team battle", "Team battle", "Team battle")
text("TID_MODE_1_TITLE", "Team battle", "Team battle", "Team battle")
text("TID_MODE_CARD_MODE_6", "Showdown", "Showdown", "Showdown")
text("TID_MODE_6_TITLE", "Showdown", "Showdown", "Showdown")
text("TID_MODE_CARD_MODE_9", "Duo showdown", "Duo showdown", "Duo showdown")
text("TID_MODE_9_TITLE", "Duo showdown", "Duo showdown", "Duo showdown")
text("TID_MODE_CARD_MODE_11", "Bounty", "Bounty", "Bounty")
text("TID_MODE_11_TITLE", "Bounty", "Bounty", "Bounty")
text("TID_MODE_CARD_MODE_SIX_6", "Showdown with friends", "Showdown mit Freunden", "Showdown entre amis")
text("TID_MODE_0_DESC", "Beat the other player <value> times.", "Besiege den anderen Spieler <value> Mal.", "Battez l'autre joueur <value> fois.")
text("TID_MODE_1_DESC", "The first team to <value> wins.", "Das erste Team mit <value> gewinnt.", "La première équipe à <value> gagne.")
text("TID_MODE_6_DESC", "Be the last one standing.", "Sei der Letzte, der steht.", "Soyez le dernier debout.")
text("TID_MODE_9_DESC", "Be the last pair standing.", "Seid das letzte Paar.", "Soyez la dernière paire.")
text("TID_MODE_11_DESC", "Collect <value> stars for your team.", "Sammle <value> Sterne für dein Team.", "Récoltez <value> étoiles pour votre équipe.")
text("TID_MODE_CLASS_0_INFO", "Everyone for themselves.", "Everyone for themselves.", "Everyone for themselves.")
text("TID_MODE_CLASS_2_INFO", "Team against team.", "Team against team.", "Team against team.")
text("TID_MODE_CLASS_3_INFO", "A limited-time event.", "A limited-time event.", "A limited-time event.")
text("TID_MODE_CLASS_5_INFO", "Against the bosses.", "Against the bosses.", "Against the bosses.")
text("TID_MODE_CLASS_8_INFO", "Training.", "Training.", "Training.")
text("TID_MAP_NAME_EVENT", "Event map: <name>", "Eventkarte: <name>", "Carte d'événement : <name>")
text("TID_MAP_NAME_PLAYER", "Player map: <name>", "Spielerkarte: <name>", "Carte de joueur : <name>")
text("TID_MAP_NAME_LOCATION", "<name>", "<name>", "<name>")
text("TID_MAP_DETAIL_TEAM_3", "Three players share the rewards.", "Three players share the rewards.", "Three players share the rewards.")
text("TID_MAP_DETAIL_TEAM_5", "Five players share the rewards.", "Five players share the rewards.", "Five players share the rewards.")
text("TID_MAP_INFO_ABOUT", "About this mode", "About this mode", "About this mode")
text("TID_MAP_INFO_CLASS_2_MORE", "How it is won:", "How it is won:", "How it is won:")
text("TID_MAP_INFO_EVENT_HEADER", "Limited event", "Limited event", "Limited event")
text("TID_MAP_INFO_EVENT_TEXT", "Play the event while it lasts.", "Play the event while it lasts.", "Play the event while it lasts.")
text("TID_MAP_INFO_GET", "Get tickets", "Get tickets", "Get tickets")
text("TID_MAP_INFO_MULT_A", "Teams of <mult>", "Teams of <mult>", "Teams of <mult>")
text("TID_MAP_INFO_MULT_B", "Rewards <mult>", "Rewards <mult>", "Rewards <mult>")
text("TID_MAP_INFO_PLAY", "Play", "Play", "Play")
text("TID_MAP_INFO_RESULT_HEADER", "Season result", "Season result", "Season result")
text("TID_MAP_INFO_SCORE_1", "Wins", "Wins", "Wins")
text("TID_MAP_INFO_SCORE_2", "Best", "Best", "Best")
text("TID_MAP_INFO_SCORE_3", "Rank", "Rank", "Rank")
text("TID_MAP_INFO_FEATURED_DESC", "Made for this week only.", "Made for this week only.", "Made for this week only.")
text("TID_MAP_INFO_FEATURED_HEADER", "Featured map", "Featured map", "Featured map")
text("TID_MAP_INFO_FEATURED_TEXT", "A featured map", "A featured map", "A featured map")
text("TID_MAP_INFO_TEAM_DESC", "Play with friends and collect together.", "Play with friends and collect together.", "Play with friends and collect together.")
text("TID_MAP_INFO_TEAM_DESC_ALONE", "Play alone or with a friend.", "Play alone or with a friend.", "Play alone or with a friend.")
text("TID_MAP_INFO_TEAM_SECOND", "Rewards for the whole team", "Rewards for the whole team", "Rewards for the whole team")
text("TID_MAP_INFO_TEAM_TEXT", "Team up", "Team up", "Team up")
text("TID_MAP_INFO_TITLE", "Map info", "Map info", "Map info")
text("TID_MAP_INFO_VALUE_15", "Level <value> needed", "Level <value> needed", "Level <value> needed")
text("TID_MAP_STATUS_1", "Draft", "Draft", "Draft")
text("TID_MAP_STATUS_2", "In review: <part>", "In review: <part>", "In review: <part>")
text("TID_MAP_STATUS_2_DONE", "review finished", "review finished", "review finished")
text("TID_MAP_STATUS_2_PROGRESS", "<progress> of <needed> plays, <colour><percent>%</c>", "<progress> of <needed> plays, <colour><percent>%</c>", "<progress> of <needed> plays, <colour><percent>%</c>")
text("TID_MAP_STATUS_3", "Refused", "Refused", "Refused")
text("TID_MAP_STATUS_4", "Voting: <part>", "Voting: <part>", "Voting: <part>")
text("TID_MAP_STATUS_4_NONE", "Voting starts soon", "Voting starts soon", "Voting starts soon")
text("TID_MAP_STATUS_5", "Published", "Published", "Published")
text("TID_MAP_STATUS_6", "Retired", "Retired", "Retired")
text("TID_MAP_STATUS_7", "Removed", "Removed", "Removed")
text("TID_MAP_STATUS_8", "Featured: <part>", "Featured: <part>", "Featured: <part>")
text("TID_MAP_STATUS_OTHER", "Draft", "Draft", "Draft")
text("TID_MAP_STATUS_SHARE", "<colour><percent>%</c> liked it", "<colour><percent>%</c> liked it", "<colour><percent>%</c> liked it")
text("TID_MODE_CARD_EVENT", "Limited event", "Limited event", "Limited event")
text("TID_MODE_CARD_MAPS_LEFT", "<left> of <total> maps free", "<left> of <total> maps free", "<left> of <total> maps free")
text("TID_MODE_CARD_NEW_MAP", "Make a map", "Make a map", "Make a map")
text("TID_MODE_CARD_NEW_MAP_DETAIL", "Build your own arena", "Build your own arena", "Build your own arena")
text("TID_MODE_CARD_RESULT", "Season result", "Season result", "Season result")
text("TID_MODE_CARD_RESULT_DETAIL", "See how you did", "See how you did", "See how you did")
text("TID_MODE_CARD_FEATURED", "Featured map", "Featured map", "Featured map")
text("TID_MODE_CARD_FEATURED_DETAIL", "This week only", "This week only", "This week only")
text("TID_MODE_CARD_TICKETS", "Ticket event", "Ticket event", "Ticket event")
text("TID_MODE_CARD_COUNTER", "<count>/<limit>", "<count>/<limit>", "<count>/<limit>")
text("TID_MODE_CARD_EVENT_14", "Play with your tickets", "Play with your tickets", "Play with your tickets")
text("TID_MODE_CARD_EVENT_15", "Free entry", "Free entry", "Free entry")
text("TID_MODE_CARD_EVENT_TITLE", "Event", "Event", "Event")
text("TID_MODE_CARD_MODE9", "Collect them all", "Sammle sie alle", "Collect them all")
text("TID_MODE_CARD_LIMIT", "From <limit> trophies", "From <limit> trophies", "From <limit> trophies")
text("TID_MODE_CARD_LIMIT_9", "Opened by your collection", "Opened by your collection", "Opened by your collection")
text("TID_MODE_CARD_LIMIT_REACHED", "Every trophy step reached", "Every trophy step reached", "Every trophy step reached")
text("TID_MODE_CARD_OPEN_12", "Ticket match open", "Ticket match open", "Ticket match open")
text("TID_MODE_CARD_OPEN_13", "Tournament open", "Tournament open", "Tournament open")
text("TID_MODE_CARD_OPEN_17", "Results are in", "Results are in", "Results are in")
text("TID_MODE_CARD_PROGRESS", "Keep going to open it", "Keep going to open it", "Keep going to open it")
text("TID_MODE_CARD_RUNNING_LOCKED", "Running now: not open to you yet", "Running now: not open to you yet", "Running now: not open to you yet")
text("TID_MODE_CARD_TICKETS_12", "Ticket match", "Ticket match", "Ticket match")
text("TID_MODE_CARD_TICKETS_12_TEXT", "One ticket a match", "One ticket a match", "One ticket a match")
text("TID_MODE_CARD_TICKETS_13", "Ticket tournament", "Ticket tournament", "Ticket tournament")
text("TID_MODE_CARD_TICKETS_13_TEXT", "Win in a row for the prize", "Win in a row for the prize", "Win in a row for the prize")
text("TID_MODE_CARD_TICKET_INPUT", "Tickets", "Tickets", "Tickets")
text("TID_MODE_CARD_TICKET_PART_A", "Earn tickets", "Earn tickets", "Earn tickets")
text("TID_MODE_CARD_TICKET_PART_B", "to take part", "to take part", "to take part")

# Customer support: the first line of a new conversation, and the system message panel's support mode
# (support closed by the home's value 60).
text("TID_SUPPORT_INITIAL_MESSAGE", "Tell us what happened and we will get back to you.",
     "Erzähl uns, was passiert ist, und wir melden uns bei dir.", "Dis-nous ce qui s'est passé et nous te répondrons.")
text("system.110.title", "Support", "Kundendienst", "Assistance")
text("system.110.message", "Customer support is not available right now.",
     "Der Kundendienst ist gerade nicht erreichbar.", "L'assistance n'est pas disponible pour le moment.")
text("system.110.button", "OK", "OK", "OK")

# ---------------------------------------------------------------------------------------------------
# The one clip file (ui/main.qc, built from its twin ui/main.json) and its exports. Rows name the file
# and an export; export() records the export so that the file has it.
# ---------------------------------------------------------------------------------------------------

MAIN_CLIP = "ui/main.qc"
EXPORTS = ["missing_export"]  # the export the data checker asks the main clip file for


def export(name):
    if name not in EXPORTS:
        EXPORTS.append(name)
    return name


# The arena minimap's symbols: the floor square, special tiles, team and mode markers and track pieces.
def minimap_exports():
    names = ["minimap_floor", "minimap_team1", "minimap_team1_b", "minimap_team2", "minimap_team2_mode7",
             "minimap_team2_mode10", "minimap_team2_mode18", "minimap_goal_top", "minimap_goal_bottom",
             "minimap_side_left", "minimap_side_right", "minimap_side_marker_left", "minimap_side_marker_right",
             "minimap_centre", "minimap_point", "minimap_ball_first", "minimap_ball_second", "minimap_flag_first",
             "minimap_flag_second", "minimap_special_g_mode27", "minimap_special_g_mode29", "minimap_special_m"]
    names += ["minimap_special_" + c for c in "GHKLOPUZcdefyv"]
    for piece in ("straight", "corner", "end", "cap"):
        names += [f"minimap_track_{piece}_top", f"minimap_track_{piece}_bottom"]
    for name in names:
        export(name)


# ---------------------------------------------------------------------------------------------------
# Fixed row names: the cached rows (src/data/DataTablesTexts.h, kCachedRowNames).
# ---------------------------------------------------------------------------------------------------


def cached(first, last):
    return [f"cached_{n:03d}" for n in range(first, last + 1)]


# ---------------------------------------------------------------------------------------------------
# The tables. TABLES[n] = (extra columns, rows); extra columns are added after the class's own.
# ---------------------------------------------------------------------------------------------------

TABLES = {}


def table(n, rows, extra=()):
    TABLES[n] = (list(extra), rows)


TEXT_KEY = ("TextKey", S)

# ---- table 1: languages ----
table(1, [
    ("EN", {"TextFile": "texts/en.csv", "Text1": "English", "Enabled": True, "EnabledAlt": True,
            "GroupDigits": True, "ReplaceMarkup": True, "FontName": "Interface", "Text2": "English", "Text3": "EN", "Int1": 1,
            # The web popup's page for players of this language (the other languages take the default).
            "WebPage": "https://pages.ql.invalid/popup/en/index.html",
            # The page the link prompt opens for these players (the others get the game's own page).
            "LinkUrl2": "https://pages.ql.invalid/link/en/index.html",
            # Customer support's links for these players: the link fallback's FAQ and contact pages and
            # the help page's template; support speaks the device's language with them.
            "SupportFaqLink": "https://help.quillon-game.invalid/pages/faq",
            "SupportContactLink": "https://help.quillon-game.invalid/pages/contact",
            "HelpLink": "https://help.quillon-game.invalid/pages/{mode}?topic={param}",
            # With no launch text kept, these players' pages are told the fixed "none" instead.
            "KeptTextFallback": True}),
    ("DE", {"TextFile": "texts/de.csv", "Text1": "Deutsch", "Enabled": True, "EnabledAlt": True,
            "GroupDigits": True, "ReplaceMarkup": True, "FontName": "Interface", "Text2": "German", "Text3": "DE", "Int1": 2,
            "LinkedLanguages": ["EN", "FR"],
            # Support speaks German with these players; their help page stays shut.
            "SupportLanguage": "de", "HelpPageOff": True,
            # The notices of this language come from its own site (Text4: base address of the first kind).
            "Text4": "https://notices.ql.invalid/de/"}),
    ("FR", {"TextFile": "texts/fr.csv", "Text1": "Français", "Enabled": True, "EnabledAlt": True, "FontName": "Interface", "Text2": "French",
            "Text3": "FR", "Int1": 3,
            # Flag4: the alternate notice source, pages under Text21 (the page id in place of "{page}") and the
            # first kind's document at the full address Text23.
            "Flag4": True, "Text21": "https://alt.notices.ql.invalid/fr/{page}",
            "Text23": "https://alt.notices.ql.invalid/fr/notices.json"}),
])

# ---- table 3: constants (every name of kTable3ConstantNames) ----
# The first six are values of the size of a view window in sub-tiles (three reaches, three slacks), which
# the battle's tile map is expected to take from the first constants; the others are plain numbers.
VIEW_WINDOW = [43, 30, 30, 6, 6, 6]
# Constant 7: the mode-7 scale of the team-1 ability charge times and values (x 10 / scale; 10 keeps them).
MODE7_SCALE = 10
CONSTANTS = []
for i in range(1, 43):
    name = f"Constant{i:02d}"
    if i == 34:  # the text constant
        CONSTANTS.append((name, {"TextValue": "sample"}))
    elif i <= len(VIEW_WINDOW):
        CONSTANTS.append((name, {"IntValue": VIEW_WINDOW[i - 1]}))
    elif i == 7:
        CONSTANTS.append((name, {"BoolValue": False, "IntValue": MODE7_SCALE}))
    else:
        CONSTANTS.append((name, {"BoolValue": False, "IntValue": 10 * i}))
# A row with lists (the list columns of the settings rows).
CONSTANTS.append(("ListValues", {"IntValues": [1, 2, 3], "IntValues2": [4, 5], "TextValues": ["a", "b"],
                                 "TextValues2": ["c"]}))
# The home's exchange row: premium rates of the common currency, of level points and of row E (premium =
# ceil(100 x amount / rate)), then the amount of row B that one conversion takes.
CONSTANTS.append(("HomeExchange", {"IntValues": [250, 200, 100, 10]}))
# The battle configuration: the boss team of mode 7 heals at 1 / 2, heals with a source under rule 4 at
# 3 / 4; super charge factors (percent) of mode 7's boss team, of the scoring modes and under rule 13;
# the balance settings: a fixed damage bonus, the per-mille share of the level factor and the percentage
# of the maximum given as hit points, and the modes they apply in (a bit per mode; none in the sample).
CONSTANTS.append(("BattleConfig", {"IntValues": [1, 2, 3, 4, 50, 100, 150, 0, 0, 0, 0]}))
# A proportional lookup row: values given at keys (IntKeys), first and second value lists, read by
# Table03Data::lookup; the data check prints its values at 30 (between the keys 20 and 40).
CONSTANTS.append(("ScaledValues", {"IntKeys": [10, 20, 40], "IntValues": [100, 300, 500], "IntValues2": [2, 6, 10]}))
# The longest text a limited entry (the keyboard's accessory bar) takes when its owner sets no length.
CONSTANTS.append(("EntryMaxLength", {"IntValue": 64}))
# The length of a code to redeem (the code entry popup).
CONSTANTS.append(("CodeLength", {"IntValue": 12}))
# The visual levels of the ranks 1 to 5 (a battle's rank stars: a star stands at level / 4 of its size).
CONSTANTS.append(("RankVisualLevels", {"IntValues": [3, 3, 4, 5, 6]}))
# The seconds without input after which a player is taken out of an online battle (warned 3 s before).
CONSTANTS.append(("BATTLE_IDLE_LIMIT_SECONDS", {"IntValue": 60}))
# The ticks between a player's emotes while a battle runs, and after it has ended.
CONSTANTS.append(("BATTLE_EMOTE_COOLDOWN_TICKS", {"IntValue": 60}))
CONSTANTS.append(("BATTLE_EMOTE_COOLDOWN_AFTER_END_TICKS", {"IntValue": 20}))
# The event music of the night meadow's battles: 1 on, 0 off.
CONSTANTS.append(("BATTLE_EVENT_MUSIC", {"IntValue": 0}))
# How the characters take their hits: 2 makes every fall of hit points a heavy hit (the strong flash and
# shake); the sample keeps 1, where only falls of 151 or more are heavy.
CONSTANTS.append(("HitFeedbackLevel", {"IntValue": 1}))
# The device asks for the left-handed control layout (reported with every saved layout); the sample: no.
CONSTANTS.append(("CONTROLS_LEFT_HANDED", {"BoolValue": False}))
table(3, CONSTANTS)

# ---- table 9: settings (every setting of DataTable09Settings.h) ----
SETTINGS = []


def setting_rows():
    import re
    header = open(schema.header_path("DataTable09Settings.h"), encoding="utf-8").read()
    setting_defs = re.findall(r'\{"(\w+)", Table09SettingKind::(\w+), (true|false), (-?\d+), (-?\d+), (true|false)\}',
                       header)
    seen = set()
    rows = []
    values = {
        "MinimumMemoryMiB": {"IntValue": 512},
        "DeviceModelPatterns": {"TextValues": ["LowEnd.*", "Sample-Model-[0-9]"]},
        "RendererPatterns": {"TextValues": ["SoftRenderer.*"]},
        "PairedTexts": {"TextValues": ["first", "second"], "TextValues2": ["erste", "zweite"]},
        "LanguageFeature": {"BoolValue": False},
        # Outlined text draws its outline in a pass before the fill (0: both colours in one pass).
        "SeparateOutlineText": {"IntValue": 1},
        "AppFallbackFont": {"BoolValue": False},
        # The shipped text font (fonts/default_regular.ttf, DejaVu Sans) is the fallback font as well.
        "FallbackFontA": {"TextValue": "fonts/default_regular.ttf"},
        "WebPageOption": {"BoolValue": False},
        # Achievements are reported (the pair: reporting, then its progress reports).
        "BoolSetting32": {"BoolValue": True},
        "BoolSetting32Detail": {"BoolValue": True},
        # The kill banners: values shown in mode 9 too, and the relative-team colours (same team teal, other
        # team orange-red, then gold, green and violet).
        "KillValuesHiddenInMode9": {"BoolValue": False},
        "RelativeTeamColours": {"IntValues": [0x3AD8F0, 0xF8402A, 0xF2C230, 0x70E040, 0xC040F0]},
        # The content updater takes the high-resolution texture variants where they exist.
        "HighResolutionVariant": {"BoolValue": True},
        # The colour palette: a lighter text colour, a deep blue outline, the highlight as decimal, the
        # fourth left at the built-in colour (empty), the rest the built-in ones written out.
        "PaletteColours": {"TextValues": ["0xF4F0E8", "0x101830", "16766976", "", "0xF8402A", "0x70E040",
                                          "0xDC2828", "0xA0A0A0", "0xC040F0", "0xF2C230"]},
        # The battle result's event countdown: shown in the device's battles of mode kind 1, not of kind 2.
        "EventCountdownInDeviceBattle1": {"BoolValue": True},
        "EventCountdownInDeviceBattle2": {"BoolValue": False},
        # The event reward section shows the level's reward (the switch off).
        "EventLevelRewardSwitch": {"BoolValue": False},
    }
    for name, kind, required, initial, missing, after in setting_defs:
        if name in seen:
            continue
        seen.add(name)
        if name in values:
            cells = values[name]
        elif kind == "Int":
            cells = {"IntValue": 100 + len(rows)}
        elif kind == "Bool":
            cells = {"BoolValue": initial == "1"}
        elif kind == "Text":
            cells = {"TextValue": name.lower()}
        elif kind in ("TextList", "TextListRef"):
            cells = {"TextValues": [name.lower() + "_a", name.lower() + "_b"]}
        elif kind == "TextList2":
            cells = {"TextValues2": [name.lower() + "_a"]}
        elif kind == "IntList":
            cells = {"IntValues": [1, 2, 3]}
        else:
            raise ValueError(kind)
        rows.append((name, cells))
    # A platform override: this platform reads IntSetting01 from here.
    rows.append(("IntSetting01_linux", {"IntValue": 42}))
    # The cost list target's milestones: shown however few collectable characters are owned, at these percents.
    rows.append(("TargetMilestoneOwnedCount", {"IntValue": 0, "IntValues": [20, 50, 80]}))
    # How many seconds a notice line of a screen's notice stack stays.
    rows.append(("NoticeLineSeconds", {"IntValue": 4}))
    # The battle screen's alternative intro (the intro sequence over the timeline intro): off.
    rows.append(("ALTERNATIVE_BATTLE_INTRO", {"BoolValue": False}))
    # The revision of the on-screen controls' default layout, kept with the layout's reference size.
    rows.append(("ControlLayoutRevision", {"IntValue": 1}))
    # The goal distance of the goal modes (5 and 16) in logic units: a linked character's auto-aim goes 7/8
    # of it in from the map's end.
    rows.append(("GoalAimDistance", {"IntValue": 2400}))
    # The area circle (range units x 100) a ground-marking attack shows for a player with modifier 102.
    rows.append(("FixedAimAreaRadius", {"IntValue": 250}))
    # A linked object's burst (its attack stores uses and fires two shots or more a use) waits for its own
    # use instead of going out through the character it is linked to: on.
    rows.append(("LinkedBurstWaitsForUse", {"BoolValue": True}))
    # How many seconds an id marked in a recent-id list (friends, pending ids) counts as recent.
    rows.append(("RecentIdLimitSeconds", {"IntValue": 30}))
    # How many seconds a kept answer of a cached-text request (the group's share text, the social state's
    # text) may be used.
    rows.append(("GROUP_SHARE_VALIDITY_SECONDS", {"IntValue": 600}))
    # Purchases: the spending guard (on, at most 3000 in a window of 60 minutes), how often a product lookup
    # is asked of the store again, a purchase the server has not answered sent again on the store's status,
    # the store's notices recorded as outcomes, paid purchases sent at once, and payments awaiting approval
    # blocking new ones until the store gives them up after 12 hours.
    rows.append(("SpendingLimitEnabled", {"BoolValue": True}))
    rows.append(("SpendingLimit", {"IntValue": 3000}))
    rows.append(("SpendingWindowMinutes", {"IntValue": 60}))
    rows.append(("MaxProductLookupRetries", {"IntValue": 3}))
    rows.append(("ResendPurchaseOnStoreStatus", {"BoolValue": True}))
    rows.append(("RecordPurchaseNotices", {"BoolValue": True}))
    rows.append(("PurchaseAutoSend", {"BoolValue": True}))
    rows.append(("DeferredPurchaseExpiryHours", {"IntValue": 12}))
    rows.append(("DeferredPurchaseBlocks", {"BoolValue": True}))
    # The Kakao bridge may start where the language and the device's country allow it.
    rows.append(("KakaoEnabled", {"BoolValue": True}))
    # A maintenance refusal met in the loading screen is shown by the loading screen itself (not as an alert).
    rows.append(("MaintenanceInLoading", {"BoolValue": True}))
    # The threshold texts' lists: the first at or above a value (ascending) and the first at or below it
    # (descending) pick TID_THRESHOLD_UP_<i> / TID_THRESHOLD_DOWN_<i>.
    rows.append(("AscendingThresholds", {"IntValues": [10, 50, 100]}))
    rows.append(("DescendingThresholds", {"IntValues": [100, 50, 10]}))
    # The log-in event is reported, and server popups opened during a battle's reward list pop open.
    rows.append(("EventReportingSwitch", {"BoolValue": True}))
    # The event page opens from the game's triggers.
    rows.append(("EventPagesEnabled", {"BoolValue": True}))
    # The sites whose pages may load in the game's web panels and command it: hosts (themselves or any
    # sub-domain) and https site prefixes; the first lists the game's own pages, the second the download pages.
    rows.append(("WebSiteHosts", {"TextValues": ["site.quillon-game.invalid"],
                                  "TextValues2": ["notes.quillon-game.invalid", "news.quillon-game.invalid"]}))
    rows.append(("WebSitePrefixes", {"TextValues": ["https://help.quillon-game.invalid/pages/"],
                                     "TextValues2": ["https://cdn.quillon-game.invalid/download/"]}))
    # Customer support: the in-app service (not the link fallback), the device's language handed to it, new
    # players in their own conversation mode, the spare operation from the fifth saved visit, and the
    # support button opening a conversation rather than the help page.
    rows.append(("SupportOff", {"BoolValue": False}))
    rows.append(("SupportLanguageSwitch", {"BoolValue": True}))
    rows.append(("SupportNewPlayerMode", {"BoolValue": True}))
    rows.append(("SupportSpareThreshold", {"IntValue": 5}))
    rows.append(("SupportHelpPage", {"BoolValue": False}))
    # The home reports its screen name to the event tracker when it is entered.
    rows.append(("ScreenReports", {"BoolValue": True}))
    # The home's reward check: the reward list's progress shows once the player holds two characters, and
    # the progress the home screen shows animates up to a new value.
    rows.append(("RewardCheckCharacters", {"IntValue": 2}))
    rows.append(("RewardProgressAnimated", {"BoolValue": True}))
    # The languages support speaks: a device language among them is handed on as it is.
    rows.append(("SupportLanguages", {"TextValues": ["en", "de", "fr"]}))
    # The terms screen's setting row, read from this file before the tables load.
    rows.append(("AgreementSetting", {"BoolValue": True}))
    # A text that still overflows after the proportional shrink of its width fit takes this many one-point steps.
    rows.append(("TextFitExtraSteps", {"IntValue": 8}))
    # How every new sprite's timelines step: 0 one frame per due step, 1 catch up, 2 catch up and tween.
    rows.append(("FrameStepMode", {"IntValue": 0}))
    # The map levels' thresholds: a value up to 10 is level 0, up to 20 level 1, anything above level 2.
    rows.append(("MapLevelThresholds", {"IntValues": [10, 20, 30]}))
    # The platforms whose battle result keeps the arena's effects running under it (9: none of ours).
    rows.append(("ResultKeepsEffectsPlatforms", {"IntValues": [3]}))
    # The language grid scrolls to the current language when it is built, over this many milliseconds.
    rows.append(("SelectionGridScrollToCurrent", {"BoolValue": True}))
    rows.append(("SelectionGridScrollMilliseconds", {"IntValue": 300}))
    # The season ranking page's note: the season's best players (off) or the rewards at its end (on).
    rows.append(("RankingSeasonNoteAlt", {"BoolValue": False}))
    # Customer support's help button opens the help page with this page parameter.
    rows.append(("SupportHelpParameter", {"TextValue": "help"}))
    return rows


table(9, setting_rows())

# ---- table 4: sounds ----
SOUND_FILE = "sounds/click.wav"
SOUNDS = [(name, {}) for name in ["cached_002"] + cached(84, 88)]
SOUNDS += [
    ("click", {"Files": [SOUND_FILE], "Optional": [False], "MinVolume": [80], "MaxVolume": [100],
               "MinPitch": [100], "MaxPitch": [100], "Priority": [1], "MaxInstances": [2], "Key": "sounds/button"}),
    ("hit", {"Files": [SOUND_FILE, SOUND_FILE], "Optional": [False, False], "MinVolume": [60, 60],
             "MaxVolume": [90, 90], "MinPitch": [90, 95], "MaxPitch": [110, 105], "Priority": [3, 3],
             "MaxInstances": [4, 4], "Sequential": True, "BlockTime": 50}),
    # The battle screen's timer sounds, played by name: thirty seconds left, the last ten seconds' ticks,
    # the overtime's start and its voice.
    *[(name, {"Files": [SOUND_FILE], "Optional": [False], "MinVolume": [80], "MaxVolume": [100],
              "MinPitch": [100], "MaxPitch": [100], "Priority": [1], "MaxInstances": [1]})
      for name in ("battle_thirty_seconds", "battle_timer_tick", "battle_overtime_start", "battle_overtime_voice")],
    # The battle intro's sounds: the start sound under its clip, the swish and the fight call; the characters'
    # intro voice (their second sound row).
    *[(name, {"Files": [SOUND_FILE], "Optional": [False], "MinVolume": [80], "MaxVolume": [100],
              "MinPitch": [100], "MaxPitch": [100], "Priority": [1], "MaxInstances": [1]})
      for name in ("battle_intro_start", "battle_intro_swish", "battle_intro_fight", "intro_voice")],
    # The final countdown's start call: the local team behind, or level or ahead.
    *[(name, {"Files": [SOUND_FILE], "Optional": [False], "MinVolume": [80], "MaxVolume": [100],
              "MinPitch": [100], "MaxPitch": [100], "Priority": [1], "MaxInstances": [1]})
      for name in ("battle_final_countdown_behind", "battle_final_countdown_ahead")],
    # The voice that follows a character's super (the character rows' sixth sound).
    ("super_voice", {"Files": [SOUND_FILE], "Optional": [False], "MinVolume": [90], "MaxVolume": [100],
                     "MinPitch": [100], "MaxPitch": [100], "Priority": [2], "MaxInstances": [1]}),
    # The voice after a character's own attack (the character rows' AttackVoice), and the one the signature
    # skins give their character instead.
    *[(name, {"Files": [SOUND_FILE], "Optional": [False], "MinVolume": [70], "MaxVolume": [90],
              "MinPitch": [95], "MaxPitch": [105], "Priority": [2], "MaxInstances": [1]})
      for name in ("attack_voice", "signature_attack_voice")],
]


def draft_sound(name, volume, pitch, priority, instances):
    return (name, {"Files": [SOUND_FILE], "Optional": [False], "MinVolume": [volume[0]], "MaxVolume": [volume[1]],
                   "MinPitch": [pitch], "MaxPitch": [pitch], "Priority": [priority], "MaxInstances": [instances]})


# The sound of a sparkle wave on the arena's tiles (at most every 2 s).
SOUNDS += [draft_sound("tile_sparkle", (40, 50), 110, 3, 1)]


# The draft popup's sounds: the countdown ticks, the turns, the closed picking and a changed ban.
SOUNDS += [
    draft_sound("draft_tick", (50, 60), 120, 2, 2),
    draft_sound("draft_wait_tick", (30, 40), 90, 2, 2),
    draft_sound("draft_your_turn", (90, 100), 130, 1, 1),
    draft_sound("draft_waiting", (60, 70), 80, 2, 1),
    draft_sound("draft_final", (90, 100), 70, 1, 1),
    draft_sound("draft_ban", (80, 90), 60, 1, 2),
]
# The home's notice of an amount the player received.
SOUNDS += [draft_sound("amount_notice", (80, 90), 110, 1, 2)]
# A flying item's launch and the arrival of each of its pieces, by sound group (the reward's launch only).
SOUNDS += [draft_sound(f"sfx_fly_{group}", (70, 80), 100, 2, 1)
           for group in ("gain", "gem", "shard", "token", "coin", "card", "reward")]
SOUNDS += [draft_sound(f"sfx_fly_{group}_piece", (40, 50), 120, 3, 3)
           for group in ("gain", "gem", "shard", "token", "coin", "card")]
# The sounds of a character's grade (its item class): common, rare, epic and legendary.
SOUNDS += [draft_sound("grade_common", (60, 70), 100, 2, 1), draft_sound("grade_rare", (70, 80), 110, 2, 1),
           draft_sound("grade_epic", (80, 90), 120, 2, 1), draft_sound("grade_legend", (90, 100), 130, 1, 1)]
# A popup's close button.
SOUNDS += [draft_sound("popup_button", (80, 100), 100, 1, 2)]
# The battle's start overlay.
SOUNDS += [draft_sound("battle_countdown", (80, 100), 100, 1, 1)]
# The reveal popup's opening.
SOUNDS += [draft_sound("reveal_open", (80, 100), 100, 1, 1)]
# A value slider's tick as a drag changes its value.
SOUNDS += [draft_sound("slider_tick", (50, 60), 120, 2, 2)]
# A guided battle's hint when a super does not aim at the step's target.
SOUNDS += [draft_sound("guide_hint", (80, 100), 100, 1, 1)]
# The full super meter of a player without a character on the field.
SOUNDS += [draft_sound("super_ready", (80, 100), 110, 1, 1)]
# A new aim of an attack that shows its aim indicators.
SOUNDS += [draft_sound("aim_start", (50, 60), 110, 2, 1)]
# The own character healed (its hit points rose).
SOUNDS += [draft_sound("character_heal", (60, 70), 120, 2, 1)]
# The battle HUD's sounds: the overtime call of the last two players and of the third wave, a new wave, the
# rises of the carried counter (with its flag) and its start, an objective taken by each side, a kill shown in
# the feeds (by the other team, by the own team), the score streaks and the score race's calls (first score,
# four and one from the target); the mode rows' score sounds (own and other team) and their summary calls.
SOUNDS += [draft_sound(name, (80, 100), 100, 1, 1)
           for name in ("overtime", "wave_start", "counter_rise", "counter_rise_flag", "counter_start",
                        "objective_own", "objective_other", "kill_enemy", "kill_ally", "streak_two", "streak_three",
                        "streak_four", "first_score", "near_target", "match_point", "score_own", "score_other",
                        "score_victory", "score_defeat")]
# The voice of game mode 0's final countdown, one row a second from 15 down (and "countdown_0", which the
# battle preloads with the others).
SOUNDS += [draft_sound(f"countdown_{n}", (90, 100), 100, 1, 1) for n in range(16)]
# A character's voice after its player's kill and its second voice (the character rows' third and fourth
# sounds).
SOUNDS += [draft_sound("kill_voice", (80, 100), 100, 1, 1), draft_sound("second_voice", (80, 100), 100, 1, 1)]
# The hum under the battle's count-down (looping: the count-down's glow cuts it when the intro ends).
SOUNDS += [("countdown_hum", dict(draft_sound("countdown_hum", (40, 50), 100, 2, 1)[1], Loop=[True]))]
# A capacity step bought through the confirm popup.
SOUNDS += [draft_sound("capacity_bought", (80, 100), 100, 1, 1)]
# The battle result's reward stage (screens/panels/ResultRewardStage.h): the value lines, the reveals,
# the count-ups, the card track and the tallies.
SOUNDS += [(name, {"Files": [SOUND_FILE], "Optional": [False], "MinVolume": [80], "MaxVolume": [100],
                   "MinPitch": [100], "MaxPitch": [100], "Priority": [1], "MaxInstances": [2]})
           for name in ("result_positive", "result_negative", "result_reveal", "result_bonus", "result_count_first",
                        "result_count", "result_item", "result_mark", "result_count_line", "result_line",
                        "result_line_complete", "result_tier_tick", "result_tier_full",
                        # the event progress (screens/panels/ResultSection.h)
                        "result_event_first", "result_event_low", "result_event_other", "result_event_mark",
                        # the reward stage's opening (screens/panels/CompositePanel.h)
                        "result_opening",
                        # the event reward section's level bar (screens/panels/ResultSection.h)
                        "result_event_level_up")]
table(4, SOUNDS)

# ---- table 5: counted entries ----
COUNTED = [("cached_001", {"Text1": "currency", "Int1": 1})]
COUNTED += [(name, {"Text1": "counter", "Int1": 0}) for name in cached(65, 83)]
# Row B (cached row 65) is enough from 10 on: the home's play hint waits for it.
COUNTED[1][1]["Required"] = 10
COUNTED += [
    # Gold stops at its maximum; gems only stop growing once they are at or past theirs.
    ("gold", {"Text1": "gold", "Flag1": True, "Int1": 1, "Int2": 100, "Int3": 0, "Required": 0, "Maximum": 999999}),
    ("gems", {"Text1": "gems", "Int1": 2, "Int2": 10, "Required": 1, "Flag2": True, "Maximum": 100000,
              "SoftCap": True}),
]
table(5, COUNTED)

# ---- table 6: projectiles ----
# Int1 is the shot's speed in units per second (the flight time is distance × 20 / speed ticks).
table(6, [
    ("arrow", {"StartOffset": True, "Int1": 6000, "Text1": "arrow", "Int2": 7, "FlightParam": 0, "Table07Row1": "hit_spark", "ImpactEffect": "hit_spark",
               "Int18Ms": 100, "Int19Ms": 150, "Percent1": 100, "Int5": 50, "Int41": 1,
               "Table07Row3": "shot_trail", "Int25": 8,
               # The arrow flies as the crate model (Model), the other teams' arrows as the prop (ModelEnemy).
               "Model": "crate", "ModelEnemy": "prop"}),
    # The archer's lobbed volley (Arc: the height of its arc, about a tile at 2,000 units; the volley's
    # arrows are the ability's shots), drawn from the main clip file by its pitch (PitchFrames: the nine
    # frames of the "volley" export) with an overlay glow, marks its landing point
    # on the ground in the last 600 ms of its flight (MarkerLead), the marker at 80 % (MarkerScale), another
    # for the enemies' volleys.
    # A row of its own, not one with the arrow as its template: a template supplies the whole value of
    # its columns (the push, the shared hits and the reach below would be the arrow's).
    ("arrow_volley", {"Int1": 6000, "Int2": 5, "Arc": 800, "Int5": 50, "Percent1": 100, "Int41": 1,
                      "Table07Row1": "hit_spark", "ImpactEffect": "hit_spark", "Int18Ms": 100, "Int19Ms": 150,
                      "Keyword": "Pierce", "Text1": "volley", "PitchFrames": True, "Int3": 30, "Table17Row1": "volley_blast", "Flag4": True,
                      "Text3": MAIN_CLIP, "Text6": export("volley_overlay"), "MarkerLead": 600,
                      "MarkerExport": export("shot_landing_marker"), "MarkerExportEnemy": export("shot_landing_marker_enemy"),
                      "MarkerScale": 80,
                      # Its aim circle widens by its spread from 900 units out on (MinDistance).
                      "MinDistance": 900}),
    # A bolt that hits a character shows the glow on it (ImpactEffect).
    ("bolt", {"StartOffset": True, "Int1": 9000, "Text1": "bolt", "Int2": 9, "Table07Row1": "hit_spark", "ImpactEffect": "glow",
              "Percent1": 100, "Int18Ms": 50}),
    # The mage's shots, and the ember its recall sends back from its hive (homing on the mage).
    # The ember is drawn from the main clip file: its two halves (ChildClips) stop at random frames
    # (StartFrameMode 2), then follow the flight (ProgressFrames).
    # It flies as the prop model, its trail (ember_trail) at the model's camera node. Its glow is drawn
    # upright whichever way it flies (RotationMode 3).
    ("ember", {"RotationMode": 3, "StartOffset": True, "Int1": 5000, "Text1": "ember", "Int2": 6, "Table07Row1": "hit_spark",
               "Percent1": 100, "Int5": 60, "Table07Row3": "ember_trail", "Model": "prop", "ModelEnemy": "prop",
               "Text3": MAIN_CLIP, "ChildClips": True, "StartFrameMode": 2, "ProgressFrames": True,
               # Tinted: a warmer glow (a little red added, green and blue toned down).
               "Tinted": True, "TintAddRed": 40, "TintMultiplyRed": 255, "TintMultiplyGreen": 200,
               "TintMultiplyBlue": 160}),
    # GroundMarker: its aim puts the target marker where it lands (the recall's ember lands on the hive).
    # Faster than the ember and run 2 ticks ahead (Int6): a row of its own, since a template would give
    # it the ember's speed and no run ahead.
    ("ember_back", {"RotationMode": 3, "StartOffset": True, "Int1": 8000, "Text1": "ember", "Int2": 6, "Table07Row1": "hit_spark",
                    "Percent1": 100, "Int5": 60, "Table07Row3": "ember_trail", "Model": "prop", "ModelEnemy": "prop",
                    "Int6": 2, "GroundMarker": True}),
    # The warden's ward: a shot that, used by its class-10 warden with its flag, buffs the warden by Int7
    # (300, and a twentieth more per ability level) of the buff kind Int8 instead of flying.
    ("ward_spark", {"Int1": 5000, "Text1": "ember", "Int2": 6, "Int5": 60, "Int7": 300,
                    "Int8": 2}),
    # The warden's own shot: the spark without its buff (a shot that buffs friends passes enemies by),
    # sticking to the character it hits (Int40).
    ("ward_bolt", {"Int1": 5000, "Text1": "ember", "Int2": 6, "Int5": 60, "Int40": 1}),
    # A thorn that no shipping character fires: it pierces and may strike the same enemy again after 10
    # ticks (Int12), charges a fifth more (Int15), breaks soft tiles (Flag18), glances off solid objects
    # (Flag21) and keeps its damage at the map's edge (Flag22); where it ends, a tower stands (Character).
    ("thorn", {"Int1": 6000, "Text1": "arrow", "Int2": 7, "Int5": 50, "Keyword": "Pierce", "Int12": 10,
               "Int15": 20, "Flag18": True, "Flag21": True, "Flag22": True, "Character": "tower",
               # Its shooter's sight is blocked by hiding tiles instead of walls (SightByHides).
               "SightByHides": True,
               # It may leave the map (LeavesMap) and tells where a tile stopped it (HitTile).
               "LeavesMap": True, "HitTile": True}),
    # A pod thrown at a point on the ground (Flag6: a shot for the point, sprayed over at least Int31
    # units) that no shipping character throws;
    # units); its thrown path falls under a gravity of 300 (a tenth of it a step).
    # In the team modes everyone sees it fly at once (MapClamped).
    ("seed_pod", {"Int1": 4000, "Text1": "ember", "Int2": 6, "Int5": 60, "Flag6": True, "Int31": 600, "Gravity": 300,
                  "MapClamped": True}),
    # A hex no shipping character fires; the firing code gives each of its shots: a standard explosion of
    # 80 where it ends (Int34), 50 healing for its own player's objects (Int35), 40 more damage on a
    # character at or below 30 % of its maximum (Int37, Int38), tag 2 and value 7 for its ring characters
    # and finish areas (Int39, Int48), and it holds the character it stops on (Flag23).
    # Its ability descriptions name it as hitting 1.5 times as hard (Multiplier).
    ("hex_bolt", {"Int1": 6000, "Text1": "bolt", "Int2": 7, "Int5": 50, "Int34": 80, "Int35": 50, "Multiplier": True,
                  "Int37": 30, "Int38": 40, "Int39": 2, "Int48": 7, "Flag23": True,
                  # Map-clamped but under its second visibility flag: the team modes do not show it at once.
                  "MapClamped": True, "SecondVisibility": True}),
    # An ally-seeking shot (AllySeeking): its attack sends the fixed ally shot (`ally_shot`) to the target
    # instead. No shipping character fires it.
    # A bolt no shipping character fires: it leaves a snare and, after it, an ember burn that takes 40 %
    # of the shot's damage and charge (Int49).
    # It flies its whole reach without losing range (FlatFlight): its aim circle grows with its snare's Growth.
    # Its auto-aim tests the way with the shot's own line (StraightLine).
    ("snare_bolt", {"Int1": 6000, "Text1": "bolt", "Int2": 7, "Int5": 50, "Table17Row1": "snare",
                    "Table17Row2": "ember_burn", "Int49": 40, "FlatFlight": True, "StraightLine": True}),
    ("mend_seeker", {"Int1": 5000, "Text1": "ember", "Int2": 6, "Int5": 60, "AllySeeking": True}),
    ("ally_shot", {"Int1": 8000, "Text1": "ember", "Int2": 6, "Int5": 60, "Flag5": True}),
    # A thorn whose shooter sees through every tile (SightThrough); its template gives the hiding test and
    # the thorn's other inherited columns. The columns a template does not supply are its own: the radius
    # (Int5) and the charge (Int15).
    ("thorn_seer", {"Template": "thorn", "Int1": 6000, "Text1": "arrow", "Int2": 7, "Int5": 50, "SightThrough": True,
                    "Int15": 20}),
    # A shot of kind 7 (Kind; its KindCode too, which the view reads, a motion kind that follows the path)
    # that no shipping character fires: ended with its flagB it shows no end effect of its own.
    # Its aim goes on off a wall for what is left of its reach and 300 more (Bounces, BounceRange) and passes
    # the breakable walls (WallMode 1).
    ("push_bolt", {"Int1": 6000, "Text1": "bolt", "Int2": 7, "Int5": 50, "Kind": 7, "KindCode": 7, "Table07Row1": "hit_spark",
                   "Bounces": True, "BounceRange": 300, "WallMode": 1,
                   # Its snapshots send no direction (DirectionMode 3).
                   "DirectionMode": 3}),
    # The shot a character fires instead of its own while its owner wears the gear of type 47.
    ("gear_shot", {"Int1": 7000, "Text1": "ember", "Int2": 6, "Int5": 60}),
], extra=[("AllySeeking", B), ("GroundMarker", B),
          # The shot's kind (5 marks, 6 comes back, 7 pushes, 12 links); KindCode is its motion kind.
          ("Kind", I),
          # The ability descriptions name a shot of the row as hitting 1.5 times as hard.
          ("Multiplier", B),
          # The aim's area circle: a shot that keeps its range over its flight; the distance its spread counts from.
          ("FlatFlight", B), ("MinDistance", I),
          # The auto-aim tests the way to a target with the shot's own line, not the movement's.
          ("StraightLine", B),
          # The sight of the character that fires the shot: no tile blocks it; hiding tiles block it.
          ("SightThrough", B), ("SightByHides", B),
          # A shot's landing marker: its lead time (ms), clip file, exports and scale (percent).
          ("MarkerLead", I), ("MarkerClip", S), ("MarkerExport", S), ("MarkerExportEnemy", S), ("MarkerScale", I),
          # A shot's 3D model for the own team and for the others.
          ("Model", S), ("ModelEnemy", S),
          # A shot's clip: child clips, its start-frame mode, frames by the flight's progress.
          ("ChildClips", B), ("StartFrameMode", I), ("ProgressFrames", B),
          # A shot's tint: the flag and its add and multiply terms (0 to 255).
          ("PitchFrames", B), ("Tinted", B), ("TintAddRed", I), ("TintAddGreen", I), ("TintAddBlue", I), ("TintMultiplyRed", I),
          ("TintMultiplyGreen", I), ("TintMultiplyBlue", I),
          # The local player's shot starts off where its predicted character is drawn; the two trail variants.
          ("StartOffset", B), ("TrailVariantA", B), ("TrailVariantB", B),
          # How a shot's clip shows its direction (empty: by Int25 and PitchFrames).
          ("RotationMode", I),
          # A thrown shot's gravity (the aim's arc takes a tenth of it a step, a fourteenth when it falls
          # steeply, half when it flies flat) and its steep fall.
          ("Gravity", I), ("HeavyFlight", B),
          # A shot that goes on off the walls it meets (BounceRange further) and the walls that stop it on the
          # aim's path (WallMode 1: only solid walls).
          ("Bounces", B), ("BounceRange", I), ("WallMode", I),
          # The snapshot's columns: a shot that may leave the map, one whose record tells the tile that
          # stopped it, how its direction is sent (3: not), and the team modes' visibility pair.
          ("LeavesMap", B), ("HitTile", B), ("DirectionMode", I), ("MapClamped", B), ("SecondVisibility", B)])

# ---- table 7: effects ----
EFFECTS = [(name, {"Duration": 250}) for name in cached(3, 32) + cached(36, 37) + cached(90, 111)]
EFFECTS += [
    # A hit: the glow, a particle sparkle and a sprite of the battle screen's clip file, which stands in the
    # battle's 3-D world facing the camera over its clip's own length.
    ("hit_spark", {"Duration": 300, "Height": 150, "ChildKind": ["Effect", "Particle", "Sprite"],
                   "ChildEffect": ["glow", "", ""], "ChildParticle": ["", "coin_sparkle", ""],
                   # Started mirrored (the far side's effects) the sparkle is the library's far-side one.
                   "ChildParticleAlt": ["", "coin_sparkle_far", ""],
                   "ChildFile": ["", "", "ui/battle.qc"], "ChildExport": ["", "", "battle_effect_spark"],
                   "ChildLayer": ["Over", "Over", "Over"], "ChildStartTime": [0, 0, 0], "ChildScale": [100, 50, 100]}),
    ("glow", {"Duration": 500, "Looping": True}),
    ("spawn_glow", {"Duration": 800, "ChildKind": ["Effect", "Effect"], "ChildEffect": ["glow", "hit_spark"],
                    "ChildLayer": ["Ground", "Over"], "ChildStartTime": [0, 200], "ChildSound": ["click", ""]}),
    # The glow a flying arrow or ember leaves behind it (its trail: started once, faded when the shot hides).
    ("shot_trail", {"Duration": 400, "Looping": True, "ChildKind": ["Effect"], "ChildEffect": ["glow"],
                     "ChildLayer": ["Ground"], "ChildStartTime": [0]}),
]
# The flash the battle's start overlay starts under each of its two sparks.
# A broken crate and a broken hedge (the tile kinds' EffectName).
EFFECTS += [(name, {"Duration": 300, "ChildKind": ["Effect"], "ChildEffect": ["glow"], "ChildLayer": ["Over"],
                    "ChildStartTime": [0]}) for name in ("crate_break", "hedge_break")]
# A broken crate of the meadow's second crate look (the location's VariantEffectSuffix behind crate_break):
# splinters instead of the glow.
EFFECTS += [("crate_break_alt", {"Duration": 300, "ChildKind": ["Effect"], "ChildEffect": ["hit_spark"],
                                 "ChildLayer": ["Over"], "ChildStartTime": [0]})]
EFFECTS += [("countdown_flash", {"Duration": 600, "ChildKind": ["Effect"], "ChildEffect": ["glow"],
                                 "ChildLayer": ["Over"], "ChildStartTime": [0]})]
# The mark on each team's spawn tiles at a battle's start (in the enemy colour on the other side).
EFFECTS += [("spawn_decoration", {"Duration": 1200, "Looping": True, "ChildKind": ["Effect"],
                                  "ChildEffect": ["glow"], "ChildLayer": ["Ground"], "ChildStartTime": [0]})]
# The shimmer a teleporter tile plays for the whole battle (the tile kind's AmbientEffect).
EFFECTS += [("teleport_shimmer", {"Duration": 900, "Looping": True, "ChildKind": ["Effect"],
                                  "ChildEffect": ["glow"], "ChildLayer": ["Ground"], "ChildStartTime": [0]})]
# The closing zone's border in the survival modes: a cloud rising from a band tile, now and then a wisp.
EFFECTS += [("zone_cloud", {"Duration": 700, "ChildKind": ["Effect"], "ChildEffect": ["glow"],
                            "ChildLayer": ["Ground"], "ChildStartTime": [0]}),
            ("zone_wisp", {"Duration": 500, "Height": 120, "ChildKind": ["Effect"], "ChildEffect": ["glow"],
                           "ChildLayer": ["Over"], "ChildStartTime": [100]})]
# The own player's hit feedback by the strength of its last hit (levels 1 to 3), played at its character.
EFFECTS += [("player_hit_%d" % level, {"Duration": 200 + 100 * level, "ChildKind": ["Effect"], "ChildEffect": ["glow"],
                                       "ChildLayer": ["Over"], "ChildStartTime": [0]}) for level in (1, 2, 3)]
# The flame an altar object (table 17 kind 20) burns with (last: the battle numbers the rows before it).
EFFECTS += [("altar_flame", {"Duration": 600, "Looping": True, "ChildKind": ["Effect"], "ChildEffect": ["glow"],
                             "ChildLayer": ["Over"], "ChildStartTime": [0], "ChildSound": ["click"]})]
# The puff rising from an armed trap's tile (a character row may name its own as effect reference 10).
EFFECTS += [("trap_puff", {"Duration": 400, "ChildKind": ["Effect"], "ChildEffect": ["glow"], "ChildLayer": ["Ground"],
                           "ChildStartTime": [0]})]
# The flashes of a one-shot activation object (at the object, and at the local player's character): a
# sprite of the battle screen's clip file, coloured by the object's palette row.
EFFECTS += [(name, {"Duration": 400, "ChildKind": ["Sprite"], "ChildFile": ["ui/battle.qc"],
                    "ChildExport": ["battle_effect_spark"], "ChildLayer": ["Over"], "ChildStartTime": [0],
                    "ChildScale": [100]}) for name in ("activation_flash", "activation_player")]
# The spark an item the own character collects flies in to it.
EFFECTS += [("collect_spark", {"Duration": 600, "Looping": True, "ChildKind": ["Effect"], "ChildEffect": ["glow"],
                               "ChildLayer": ["Over"], "ChildStartTime": [0]})]
# The archer's attack trail: a glow that follows the upper bone of its model (trail kind 1 skins draw it
# while they attack with their other attack).
EFFECTS += [("attack_trail", {"Duration": 400, "Looping": True, "AnchorPoint": "upper", "ChildKind": ["Effect"],
                              "ChildEffect": ["glow"], "ChildLayer": ["Over"], "ChildStartTime": [0]})]
# The alternative intro's glow on the battle screen, until the intro ends and takes it away.
EFFECTS += [("intro_sequence_glow", {"Duration": 800, "Looping": True, "ChildKind": ["Effect"], "ChildEffect": ["glow"],
                                     "ChildLayer": ["Over"], "ChildStartTime": [0]})]
# The ember's trail, at the named point of its model (AnchorPoint) as the shot carries it.
EFFECTS += [("ember_trail", {"Duration": 400, "Looping": True, "AnchorPoint": "portrait_view", "ChildKind": ["Effect"],
                             "ChildEffect": ["glow"], "ChildLayer": ["Ground"], "ChildStartTime": [0]})]
# A levelled character's glow while it stands at its first level, and at a higher one (a larger glow).
EFFECTS += [("level_glow", {"Duration": 600, "Looping": True, "ChildKind": ["Effect"], "ChildEffect": ["glow"],
                            "ChildLayer": ["Over"], "ChildStartTime": [0]}),
            ("level_glow_high", {"Duration": 600, "Looping": True, "ChildKind": ["Effect"], "ChildEffect": ["glow"],
                                 "ChildLayer": ["Over"], "ChildScale": [120], "ChildStartTime": [0]})]
# The warnings of a healing spot (table 18 kind 32), the plain and the second look, and the second trails of
# a flagged shot (its progress-frames row, its second trail variant).
EFFECTS += [(name, {"Duration": 400, "ChildKind": ["Effect"], "ChildEffect": ["glow"], "ChildLayer": ["Ground"],
                    "ChildStartTime": [0]}) for name in ("heal_warning", "heal_warning_alt")]
EFFECTS += [(name, {"Duration": 400, "Looping": True, "ChildKind": ["Effect"], "ChildEffect": ["glow"],
                    "ChildLayer": ["Ground"], "ChildStartTime": [0]}) for name in ("shot_trail_second", "shot_trail_variant")]
# The glow a one-shot activation object (table 18 kind 37) keeps while its palette is of the glowing type.
EFFECTS += [("palette_glow", {"Duration": 600, "Looping": True, "ChildKind": ["Effect"], "ChildEffect": ["glow"],
                              "ChildLayer": ["Ground"], "ChildStartTime": [0]})]
# The glow under the count-down's numbers, looping with its hum until the intro ends.
EFFECTS += [("countdown_glow", {"Duration": 600, "Looping": True, "ChildKind": ["Effect"], "ChildEffect": ["glow"],
                                "ChildLayer": ["Over"], "ChildStartTime": [0], "ChildSound": ["countdown_hum"]})]
# The mark where an enemy character joins a battle under way (started for that character).
EFFECTS += [("arrival_mark", {"Duration": 500, "ChildKind": ["Effect"], "ChildEffect": ["glow"], "ChildLayer": ["Ground"],
                              "ChildStartTime": [0]})]
# --- The map editor's tile effects (builder fix102b) ---
# The ripple the water tile row names as its second effect (table 27 Text2): its sprite lives in the
# effect folder (sfx/), whose files the battle and the map editor queue with their tile rows and release
# from the registry when they go.
TILE_EFFECTS_CLIP = "sfx/tiles.qc"
EFFECTS += [("water_ripple", {"Duration": 500, "ChildKind": ["Sprite"], "ChildFile": [TILE_EFFECTS_CLIP],
                              "ChildExport": ["water_ripple"], "ChildLayer": ["Ground"], "ChildStartTime": [0],
                              "ChildScale": [100]})]
# The battle result's event reward section: the level-up glow on its anchor.
EFFECTS += [("result_event_level_up", {"Duration": 800, "ChildKind": ["Effect"], "ChildEffect": ["glow"],
                                       "ChildLayer": ["Over"], "ChildStartTime": [0]})]
table(7, EFFECTS)

# ---- tables 8, 11, 26, 30, 40, 57, 60, 61, 63, 67, 72: cell-only rows; 13 and 19: plain rows ----
table(8, [("plain_a", {"Text1": "first"}), ("plain_b", {"Text1": "second"})])
table(11, [("panel_a", {"Text1": "one", "Text2": "two"}), ("panel_b", {"Text1": "three", "Text7": "seven"})])
table(13, [("value_a", {"Value": 1}), ("value_b", {"Value": 2}),
           ("platform_store", {"Value": 0}), ("platform_system", {"Value": 0})], extra=[("Value", I)])
# table 19: the battles' layouts, written with table 55 below (the same layouts, which the map editor
# reads there as its templates).
# Table 26: two stage entries; the data run joins them as one pair.
table(26, [("stage_a", {"Int1": 1500, "Int2": 400, "Int3": 250, "Text1": "first", "Int4": 1, "Int5": 2, "Int6": 3,
                        "Int7": 4, "Int8": 5, "Int9": 10, "Int10": 20, "Text2": "banner", "Int11": 1, "Int12": 2,
                        "Int13": 3, "Text7": "stage.a.title", "Text8": "stage.a.text", "Int14": 3, "Int15": 0,
                        "Int16": 0, "Flag1": True, "Text12": "intro;fight;reward", "Int19": 4, "Int20": 5}),
           ("stage_b", {"Int1": 2000, "Int2": 500, "Int3": 0, "Text1": "second", "Int4": 0, "Int5": 0, "Int6": 0,
                        "Int7": 0, "Int8": 0, "Int9": 0, "Int10": 0, "Text2": "glow", "Int11": 0, "Int12": 0,
                        "Int13": 0, "Text7": "stage.a.title", "Int14": 3, "Text12": "fight"})])
table(30, [("pair_a", {"Text1": "left", "Text2": "right"}), ("pair_b", {"Text1": "up", "Text2": "down"}),
           # A model clip: its file below the data folder (Text1) and the export drawn into the model's clip texture (Text2).
           ("signature_badge", {"Text1": "clips/loading.clip", "Text2": "dev_start_icon"})])
table(40, [("notice_a", {"Kind": 1, "Text1": "first", "Int1": 1}), ("notice_b", {"Kind": 2, "Text1": "second"}),
           # quick messages: a plain one (kind 3) and an item (kind 8), with no sort value (not featured); the
           # plain one's stream card plays the clip it names (file Text2, export Text3)
           ("quick_hello", {"Kind": 3, "Text1": "hello", "Text2": "ui/main.qc", "Text3": "stream_animation"}), ("quick_item", {"Kind": 8, "Text1": "item"}),
           # the home's speech bubbles: a plain line (kind 0) and a question to the room (kind 7), kept out of
           # the unlock lists (Flag1)
           ("quick_greet", {"Kind": 0, "Text1": "greetings", "Flag1": True}),
           ("quick_ask", {"Kind": 7, "Text1": "ready?", "Flag1": True}),
           # a proposed location (kind 4): the row proposals of a kind-1 room carry it
           ("quick_map", {"Kind": 4, "Text1": "this map", "Flag1": True}),
           # the stream cards' other kinds (app/StreamCards.h): two shown as chat texts (5, 6) and one that no
           # card shows (9), kept out of the unlock lists
           ("quick_cheer", {"Kind": 5, "Text1": "cheers", "Flag1": True}),
           ("quick_wave", {"Kind": 6, "Text1": "waves", "Flag1": True}),
           ("quick_unlisted", {"Kind": 9, "Text1": "unlisted", "Flag1": True})])
table(57, [(name, {"Text1": name, "Flag1": False}) for name in cached(112, 116)] + [
    # Text1: the badge an item listing the row first shows on its info button (ui/item_badges.qc).
    ("level_entry_a", {"Text1": "badge_level"}),
    ("level_entry_b", {"Text1": "second entry", "Text3": export("level_entry")}),
    ("level_unlock_a", {"Text1": "unlock a"}),
    ("level_unlock_b", {"Text1": "unlock b"}),
    ("level_unlock_c", {"Text1": "unlock c"}),
])
table(60, [("option_a", {"Flag1": True, "Int1": 1}), ("option_b", {"Int1": 2, "Text1": "two"}),
           # The duelist's body: it flies up to 1000 units, its model at scale 300 on the ground and 360 at
           # the top, turned along its flight as it takes off and rolls.
           ("duelist_body", {"MaxHeight": 1000, "GroundScale": 300, "TopScale": 360, "FlightTurn": True})])
table(61, [("pair_1", {"Int1": 1, "Int2": 10}), ("pair_2", {"Int1": 2, "Int2": 20})])
# The counted entries' rows (Int1 the entry kind): kind 16's icon from its own file and export (Text1),
# with the exports its card shows while idle and while running; kind 17 names no file.
# (Their exports enter the main clip file after every other, COUNTED_EXPORTS below.)
COUNTED_EXPORTS = ["counted_icon_16", "counted_idle_16", "counted_running_16"]
PLACEHOLDER_EXPORT = "missing_clip_placeholder"
table(63, [("cached_122", {"Int1": 16, "Text1": COUNTED_EXPORTS[0], "Int2": 3, "Int3": 2,
                           "IconFile": MAIN_CLIP, "IdleExport": COUNTED_EXPORTS[1],
                           "RunningExport": COUNTED_EXPORTS[2]}),
            ("cached_123", {"Int1": 17, "Text1": "second", "Int2": 1, "Int3": 4})])
table(67, [("line_a", {"Text1": "one", "Int1": 1}), ("line_b", {"Text1": "two", "Text2": "second line", "Int1": 2})])
table(72, [("step_a", {"Int1": 1, "Int2": 2}), ("step_b", {"Int1": 3, "Int2": 4})])

# ---- table 10: numeric entries (Ref1 defaults to the row itself) ----
table(10, [
    ("numbers_a", {"Int1": 1, "Int2": 2, "Text1": ["first", "second"], "Text2": ["a", "b", "c"], "Ref1": "numbers_b"}),
    ("numbers_b", {"Int1": 3, "Int2": 4, "Text1": ["third"]}),
])

# ---- table 12: music ----
MUSIC = [(name, {"VolumePercent": 100}) for name in cached(59, 64)]
MUSIC_FILE = "sounds/theme.ogg"  # made by make_sounds.py
# Per-track cells: each track line carries its own volume, loop flag and fade-out.
MUSIC += [("theme", {"TrackFiles": [MUSIC_FILE, MUSIC_FILE], "OptionalTrack": [False, False], "VolumePercent": [80, 80],
                     "Loop": [True, True], "FadeSeconds": [2, 2]})]
# The event music (played in battles on the night meadow while the global BATTLE_EVENT_MUSIC is 1), the
# duel's battle music and the end music of a side about to win or lose (the knockout row's Text14 and Text15).
MUSIC += [(name, {"TrackFiles": [MUSIC_FILE], "OptionalTrack": [False], "VolumePercent": [80], "Loop": [True],
                  "FadeSeconds": [2]}) for name in ("battle_event", "duel_battle", "mode_leading", "mode_trailing")]
# The overtime music the battle HUD starts when two players are left or the third wave comes.
MUSIC += [("battle_overtime", {"TrackFiles": [MUSIC_FILE], "OptionalTrack": [False], "VolumePercent": [90],
                               "Loop": [True], "FadeSeconds": [1]})]
table(12, MUSIC)

# ---- table 14, 25, 46, 58, 64, 71, 75: value members ----
table(14, [("value_1", {"Int1": 1, "Text1": "one", "Enabled": True}), ("value_2", {"Int1": 2, "Enabled": False})])
# Their text keys name the stream cards' sender roles (an entry's role index is a row of this table); the
# first role may answer join requests (Flag2).
table(25, [("switches_a", {"Int1": 1, "Flag1": True, "Flag2": True, "Int2": 2, "TextKey": "TID_ROLE_LEADER"}),
           ("switches_b", {"Int1": 3, "Flag6": True, "TextKey": "TID_ROLE_ELDER"})], [TEXT_KEY])
table(46, [("colours", {"HexValues": ["FF0000", "00FF00", "0000FF"], "Int1": 3}),
           ("greys", {"HexValues": ["808080"], "Int1": 1})])
table(58, [
    ("rank_1", {"Ordinal": 1, "Text1": "first", "HexValue": "A0", "TextKey": text("TID_RANK_1", "Rookie", "Neuling", "Recrue")}),
    ("rank_2", {"Ordinal": 2, "Text1": "second", "HexValue": "B0", "TextKey": text("TID_RANK_2", "Veteran", "Veteran", "Vétéran")}),
    ("rank_3", {"Ordinal": 3, "Text1": "third", "HexValue": "C0", "TextKey": text("TID_RANK_3", "Champion", "Champion", "Champion")}),
    ("rank_4", {"Ordinal": 4, "Text1": "fourth", "HexValue": "D0", "TextKey": text("TID_RANK_4", "Hero", "Held", "Héros")}),
    ("rank_5", {"Ordinal": 5, "Text1": "fifth", "HexValue": "E0", "TextKey": text("TID_RANK_5", "Legend", "Legende", "Légende")}),
], extra=[TEXT_KEY])
# The ranks' stars: the icon of each rank (ClipFile, ExportName) that a player's main character shows over
# its bar in a battle for a while when its kill streak reaches the rank (the default rank rows 1 to 5).
for _n, (_name, _cells) in enumerate(TABLES[58][1]):
    _cells.update({"ClipFile": "ui/battle.qc", "ExportName": f"battle_rank_star_{_n + 1}"})
TABLES[58][0].extend([("ClipFile", S), ("ExportName", S)])
table(64, [
    ("tier_1", {"Ordinal": 1, "Text1": "tier_1", "Text2": "level_text", "HexValue": "10", "TextKey": text("TID_TIER_1", "Bronze", "Bronze", "Bronze")}),
    ("tier_2", {"Ordinal": 2, "Text1": "tier_2", "Text2": "level_text", "HexValue": "20", "TextKey": text("TID_TIER_2", "Silver", "Silber", "Argent")}),
], extra=[TEXT_KEY])
table(71, [("group_open", {"Int1": 1, "Flag1": False, "HexValue": "FF"}),
           ("group_closed", {"Int1": 2, "Flag1": True, "HexValue": "0F"})])
table(75, [("steps_1", {"Int1": 0, "Int2": 1, "Int3": 1}), ("steps_2", {"Int1": 1, "Int2": 2, "Int3": 3}),
           ("steps_3", {"Int1": 1, "Int2": 3, "Int3": 3})])

# ---- table 15: map rows ----
table(15, [
    ("cached_089", {"Text1": "meadow map", "Ref1": "meadow", "Ref2": "duel",
                    "TextKey": text("TID_MAP_MEADOW_CACHED", "Meadow (saved)", "Wiese (gespeichert)",
                                    "Prairie (enregistrée)")}),
    # The meadow's objective tiles show the gate's model in the editor (ObjectRow: its linked area object).
    ("meadow_map", {"Text1": "meadow", "Ref1": "meadow", "Ref2": "duel", "ObjectRow": "Gate",
                    "TextKey": text("TID_MAP_MEADOW", "Meadow", "Wiese", "Prairie")}),
], extra=[TEXT_KEY])

# ---- table 16: characters ----
# Every character's player gains super charge from its hits at Int33 percent, and from the hits of its
# super's own attacks at Int34 percent. Int50: the share of the super charge a new character starts with.
CHARGE_RATES = {"Int33": 100, "Int34": 25}
# A hit charges by its character's damage (Int6) at that rate: the playable characters' rate is set so that
# each hit gives about a quarter of the default super meter (4,000), four hits filling it.
def hit_charge_rate(damage):
    return round(100 * 1000 / damage)
# The characters with 3-D models: Factor1 is the models' first scale factor (percent), so that the 2-unit
# sample models stand about a tile high (34.4 render units a model unit, 300 a tile).
MODEL_SCALE = {"Factor1": 400}
# The bars over the playable characters: the bar and status exports of the main clip file, the bar 90 units
# over the body (character_bar_clips below).
# A player's character counts five boosts up to a full upgrade counter (UpgradeMaximum).
BARS = {"BarClip": MAIN_CLIP, "BarHeight": 90, "UpgradeMaximum": 5}
table(16, [
    # Highlight 1: the archer is the player's highlighted character (its mark, the home's character badge).
    ("archer", {**CHARGE_RATES, "Int33": hit_charge_rate(420), "AimWidth": 40, "Highlight": 1, "SightFlag1": True, **MODEL_SCALE, **BARS, "Hitpoints": 1200, "TypeKeyword": "Troop", "Kind": 0, "Int5Ms": 500, "Projectile": "arrow",
                "Table20Row1": "volley", "Table04Row1": "hit", "Table04Row2": "intro_voice", "Table04Row3": "kill_voice", "Table04Row4": "second_voice", "Table04Row6": "super_voice", "AttackVoice": "attack_voice", "Table07Row1": "spawn_glow", "Int1": 1, "Int2": 550,
                "Int3": 120, "Int4": 22, "Int6": 420, "Text1": "archer", "Table74Row": "archer_card",
                "Text6": "Burst", "Int7": 2, "Int8": 150, "Int9": 2, "Int10": 2, "Table29Row": "archer_signature",
                # Int9 and Int10 (a sweep of 2 shots a volley) are the shot pattern an attack begun by an
                # ability stores; the archer's own attack, fired without one, has no pattern.
                # The archer appears in a glow with its voice, and its player hears it fall.
                "AppearEffect": "spawn_glow", "AppearSound": "intro_voice", "DeathSound": "hit",
                # Its shots leave the bow 50 units beside the aim line, and each pushes it back 60 units.
                "MuzzleOffset": 50, "RecoilDistance": 60,
                "TextKey": text("TID_ARCHER", "Archer", "Bogenschützin", "Archère")}),
    # The knight's allies see its marked status clip (BarStatusFlag); its status clip and ground overlay are
    # 1.2 times as large (BarSize 200 x 0.006).
    # The knight's super meter lights up only for gains above 120 charge (Int36), and its own effect
    # (Table07Row15) plays on the knight as it does.
    ("knight", {**CHARGE_RATES, "Int33": hit_charge_rate(760), "NoSetChangePoses": True, "SightFlag1": True, **MODEL_SCALE, **BARS, "Int36": 120, "Table07Row15": "glow", "BarStatusFlag": True, "BarSize": 200, "Hitpoints": 2400, "TypeKeyword": "Troop", "Kind": 0, "Int5Ms": 800, "Projectile": "arrow",
                "Table20Row1": "knight_shot", "Table20Row2": "charge", "Table04Row1": "hit", "Table04Row2": "intro_voice", "Table04Row3": "kill_voice", "Table04Row4": "second_voice", "Table04Row6": "super_voice", "AttackVoice": "attack_voice", "Int1": 1, "Int2": 300,
                "Text1": "knight",
                "Int3": 150, "Int4": 10, "Int6": 760, "Text6": "Paired", "Int7": 2, "Int8": 60,
                "Table17Row1": "knight_fall", "Int50": 25,
                "Table74Row": "knight_card", "Table29Row": "knight_signature",
                # PairFlag1: the knight reloads; its first pair of pose nodes stands empty while its main
                # attack lacks a charge.
                "PairFlag1": True,
                # The knight's model runs: its locomotion factor eases up to 1.5 while it moves.
                "RunFactor": 1.5,
                # The knight's steps: every 250 ms, a foot 50 units beside the middle, a spark at each.
                "FootstepMs": 250, "FootOffset": 50, "FootprintClip": "footprint", "FootstepEffect": "hit_spark",
                # Where the knight falls its own spark shows, and the knight vanishes with it.
                "DeathEffect": "hit_spark", "AppearEffect": "glow", "AppearSound": "intro_voice", "DeathSound": "hit",
                # The knight's model wears the checker texture instead of its file's own, the mask texture on the other side.
                "TextureA": "textures/checker.png", "TextureAAlt": "textures/hero-mask.png",
                "TextKey": text("TID_KNIGHT", "Knight", "Ritter", "Chevalier")}),
    # The tower has no model: its flat body lays a shadow half as tall, 20 below its foot, leaning a little.
    # Its main attack, the aimed bolt, must be aimed (`client --scenario battle --play --character tower`
    # plays it; no sample battle places a tower).
    # It sees around itself (SightFlag2), the auto-aim takes it only when no other enemy is in reach
    # (SecondaryTarget) and its owner's gadget plays nothing on it (NoGadgetEffect). A model showing it
    # as a tower (category 4) paces its loading pose by its stored shots (AmmoDisplay).
    ("tower", {**CHARGE_RATES, "AmmoDisplay": True, "SightFlag2": True, "SecondaryTarget": True, "NoGadgetEffect": True, "Hitpoints": 5000, "TypeKeyword": "Building", "Kind": 0, "Projectile": "bolt", "Int1": 1,
               "Table20Row1": "aimed_bolt",
               "Text1": "tower", "Flag2": True, "ShadowScaleX": 1.0, "ShadowScaleY": 0.5, "ShadowX": 0.0,
               "ShadowY": 20.0, "ShadowSkew": 0.25,
               # Its flat body: the main clip file's tower exports, blue for its own team and red for the
               # other (the shadow shows the body's export).
               "BodyClip": MAIN_CLIP, "BodyExport": "tower_body_own", "BodyEnemyExport": "tower_body_enemy"}),
    # The mage fires bursts at its target (Text6 Burst: Int7 shots, one every 3 ticks; a ring, kind 4, would
    # aim ahead of it on its side's axis and seldom hit). Its secondary attack, which ring shots would
    # carry: Table17Row2 the area they leave where they end, Int21 that area's damage, Int22 a share
    # (percent) of the target's health a hit deals. Its first ability is a recall
    # (type 13), its super. Flag1: the home lists it only when its model names it (not released in the
    # sample home; the local battles' bots play it).
    ("mage", {**CHARGE_RATES, "Int33": hit_charge_rate(300), "SightFlag1": True, **MODEL_SCALE, **BARS, "Flag1": True, "Hitpoints": 1600, "TypeKeyword": "Troop", "Kind": 0, "Int5Ms": 700, "Projectile": "ember",
              "Table20Row1": "recall", "Table04Row1": "hit", "Table04Row2": "intro_voice", "Table04Row3": "kill_voice", "Table04Row4": "second_voice", "Table04Row6": "super_voice", "AttackVoice": "attack_voice", "Int1": 1, "Int2": 400, "Int3": 120, "Int4": 16,
              "Int6": 300, "Text1": "mage", "Text6": "Burst", "Int7": 3, "Int8": 200,
              "Table17Row2": "ember_burn", "Int21": 120, "Int22": 5, "Table74Row": "mage_card",
              # SideKind 2: with its ember area (Table17Row2), the mage's body pulses red at its last hit point.
              "SideKind": 2,
              # The mage stands in its glow the whole battle.
              "IdleEffect": "glow",
              "Table29Row": "mage_signature",
              # The model whose materials the mage's pieces would copy by name (MaterialModel): it has no
              # material of the mage's names, so the pieces copy their own.
              "MaterialModel": "models/character.qlm",
              # The mage's model takes the custom tint.
              "CustomTint": True,
              "TextKey": text("TID_MAGE", "Mage", "Magier", "Mage")}),
    # The warden (Flag2: not playable, no bot draws it): class 10 (Int11), its first ability places a pair of
    # thrones (type 16), its second, its ward, buffs it when used with the flag (the class-10 buff), else
    # fires ward sparks. It regenerates 5 % a second (Int12) and takes half the damage without attacker
    # (Int14).
    ("warden", {**CHARGE_RATES, "Int33": hit_charge_rate(500), "SightFlag1": True, **MODEL_SCALE, "Hitpoints": 3000, "TypeKeyword": "Troop", "Kind": 0, "Int5Ms": 600, "Projectile": "ward_bolt",
                "Table20Row1": "warden_pair", "Table20Row2": "warden_ward", "Int1": 1, "Int2": 350, "Int3": 130,
                "Int4": 12, "Int6": 500, "Text1": "warden", "Flag2": True, "Int11": 10, "Int12": 5, "Int14": 50,
                # Its appearance: the character model, a banner of that model at its side. Its walk shows at
                # full weight whenever it moves (ForcedLocomotion), the slow warden striding all the same.
                "Table29Row": "warden_signature", "ForcedLocomotion": True,
                # The warden charges while it stands: two seconds (40 ticks, ChargeTime) from empty to
                # full, running down again as it walks; its body shows the charge's colour.
                "ChargeTime": 40}),
    # The duelist (Flag2: not playable, no bot draws it) shoots from 40 units beside itself, the side
    # changing shot by shot (Int40); its main attack is the duelist shot. It has a body of its own (a
    # table-60 row: its shadow shrinks as it rises, its body states show their effects, nothing aims at it),
    # the bars (size 170), is turned round in a view from the far end (SideMode 1) and falls with the
    # alternative effect in a score battle without a goal.
    # The duelist's body wears a cold blue of its own when nothing else colours it (ColourAdd*/ColourMul*),
    # and shows status G's effect (StatusGFlag).
    ("duelist", {**CHARGE_RATES, "Int33": hit_charge_rate(400), **MODEL_SCALE, **BARS, "SightFlag1": True, "ColourAddRed": 0, "ColourAddGreen": 20, "ColourAddBlue": 60,
                 "ColourMulRed": 200, "ColourMulGreen": 220, "ColourMulBlue": 255, "StatusGFlag": True, "BarSize": 170, "Table60Row": "duelist_body", "SideMode": 1,
                 "AltDeathEffect": "hit_spark", "Hitpoints": 2000, "TypeKeyword": "Troop", "Kind": 0, "Int5Ms": 600, "Projectile": "arrow",
                 "Table20Row1": "duelist_shot", "Table20Row2": "duelist_guard", "Table04Row2": "intro_voice", "Table04Row3": "kill_voice", "Table04Row4": "second_voice", "Table04Row6": "super_voice", "Int1": 1, "Int2": 450, "Int3": 120,
                 "Int4": 12, "Int6": 400, "Text1": "duelist", "Flag2": True, "Int40": 40,
                 # Its appearance: the character model, a blade of that model at its side.
                 "Table29Row": "duelist_signature",
                 # It steps over low obstacles where the others walk round them (its path finder rule, MoveRule).
                 "MoveRule": 1}),
    # The character a player's ring gear (gear type 68) puts in place of a shot's ring characters; the
    # battle finds it by name. Flag1 keeps it off the home's lists, Flag2 away from the bots.
    ("gear_ring_character", {**CHARGE_RATES, "Flag1": True, "Flag2": True, "Hitpoints": 300, "TypeKeyword": "Troop", "Kind": 2, "Int1": 1,
                             "Int2": 300, "Int3": 80, "Text1": "archer"}),
    # The posts mode 13 keeps on its '0', '2', '3' and '4' markers: buildings of kind 6 (Flag2: not
    # playable) facing down the map, the main post on '0' and smaller outposts on the others (the sample
    # maps have no '3' or '4' markers, so those two rows stand nowhere yet). The auto-aim takes a post only
    # when no other enemy is in reach (SecondaryTarget).
    ("wave_post_0", {**CHARGE_RATES, "SecondaryTarget": True, "Hitpoints": 1500, "TypeKeyword": "Building", "Kind": 6, "Int1": 1,
                     "Int3": 140, "Text1": "tower", "Flag2": True, "Int39": 90}),
    # SkinChoice 1: owned by a player, the post wears the second of the skins its owner's skin links.
    ("wave_post_2", {**CHARGE_RATES, "SkinChoice": 1, "SecondaryTarget": True, "Hitpoints": 800, "TypeKeyword": "Building", "Kind": 6, "Int1": 1,
                     "Int3": 110, "Text1": "tower", "Flag2": True, "Int39": 90}),
    ("wave_post_3", {**CHARGE_RATES, "SecondaryTarget": True, "Hitpoints": 600, "TypeKeyword": "Building", "Kind": 6, "Int1": 1,
                     "Int3": 100, "Text1": "tower", "Flag2": True, "Int39": 90}),
    ("wave_post_4", {**CHARGE_RATES, "SecondaryTarget": True, "Hitpoints": 400, "TypeKeyword": "Building", "Kind": 6, "Int1": 1,
                     "Int3": 90, "Text1": "tower", "Flag2": True, "Int39": 90}),
    # A post that stays unmarked (Flag6): its team's markers never show it (not playable, Flag2).
    ("quiet_post", {**CHARGE_RATES, "SecondaryTarget": True, "Hitpoints": 1500, "TypeKeyword": "Building", "Kind": 6, "Int1": 1,
                    "Int3": 140, "Text1": "tower", "Flag2": True, "Flag6": True,
                    # Its snapshots send its facing (Heading).
                    "Heading": True}),
    # A post of row kind 19: once its team has scored more than 99 its flat body (20 frames) holds the
    # score pose's frame of the time since. Never placed: off the home's lists (Flag1) and the bots' (Flag2).
    ("score_post", {**CHARGE_RATES, "Flag1": True, "Flag2": True, "Hitpoints": 1500, "TypeKeyword": "Building", "Kind": 19,
                    "Int1": 1, "Int3": 140, "Text1": "tower", "BodyClip": MAIN_CLIP, "BodyExport": "score_post_body",
                    "BodyEnemyExport": "score_post_body",
                    # Its snapshots send both its facing and its moving angle (TwoHeading).
                    "TwoHeading": True}),
    # The reach of a lookout gadget of mode 1 under modifier 117: the battle view reads its radius (Int3,
    # 1500 units = 5 tiles) by name. Never placed: off the home's lists (Flag1) and the bots' (Flag2).
    ("lookout_sight", {**CHARGE_RATES, "Flag1": True, "Flag2": True, "Hitpoints": 100, "TypeKeyword": "Building", "Kind": 6,
                       "Int1": 1, "Int3": 1500, "Text1": "tower", "TrapTarget": 1,
                       # The snapshot's columns of a character: its owned companions (SpecialFlag), its grow
                       # counter (CarryFlag), its meter's third (MeterThird) and its ranged value (Ranged).
                       "SpecialFlag": True, "CarryFlag": True, "MeterThird": True, "Ranged": 5}),
    # The fixed rows of the first placement (the battle finds them by name; off the home's lists, Flag1, and
    # the bots', Flag2): the box the showdown modes place on their '4' markers (its hit points grow with the
    # players' average level), and the three map characters of the 'm', '5' and '3' markers of the battles
    # of variants 3 and 7 (the cart of kind 21 the one to escort; no sample mode plays those variants).
    ("supply_box", {**CHARGE_RATES, "Flag1": True, "Flag2": True, "Hitpoints": 4000, "TypeKeyword": "Building", "Kind": 6,
                    "Int1": 1, "Int3": 120, "Text1": "tower"}),
    ("siege_post", {**CHARGE_RATES, "Flag1": True, "Flag2": True, "Hitpoints": 3000, "TypeKeyword": "Building", "Kind": 6,
                    "Int1": 1, "Int3": 140, "Text1": "tower"}),
    ("escort_cart", {**CHARGE_RATES, "Flag1": True, "Flag2": True, "Hitpoints": 6000, "TypeKeyword": "Building", "Kind": 21,
                     "Int1": 1, "Int3": 140, "Text1": "tower"}),
    ("guard_post", {**CHARGE_RATES, "Flag1": True, "Flag2": True, "Hitpoints": 2000, "TypeKeyword": "Building", "Kind": 6,
                    "Int1": 1, "Int3": 120, "Text1": "tower"}),
    # The shifter (off the home's lists and the bots', Flag1 and Flag2): a character of kind 11, of many
    # forms. Its super is the charge, whose other form is the long charge: each time its super becomes
    # ready it takes one of the two.
    ("shifter", {**CHARGE_RATES, "Flag1": True, "Flag2": True, "Hitpoints": 2000, "TypeKeyword": "Troop", "Kind": 11,
                 "Int1": 1, "Int2": 300, "Int3": 120, "Text1": "knight", "Projectile": "arrow", "Table20Row2": "charge"}),
# The characters' model materials: an override model and the row's own base and second textures (the
# Alt pair for the other side).
], extra=[TEXT_KEY, ("MaterialModel", S), ("TextureA", S), ("TextureAAlt", S), ("TextureB", S),
          ("TextureBAlt", S),
          # The width the aim's strip adds to a shot of an attack row flagged WidensAim (logic units).
          ("AimWidth", I),
          # Set: a change of animation set plays no going-in or coming-out pose.
          ("NoSetChangePoses", B),
          # Above 0: the enemy-catching traps arm on a character of the row that is no player character.
          ("TrapTarget", I),
          # What a character's snapshot record sends: both angles, the facing, the grow counter, the meter's
          # third, the ranged value.
          ("TwoHeading", B), ("Heading", B), ("CarryFlag", B), ("MeterThird", B), ("Ranged", I)])
text("TID_ARCHER_DESC", "Shoots arrows from afar.", "Schießt Pfeile aus der Ferne.", "Tire des flèches de loin.")
text("TID_KNIGHT_DESC", "Charges into battle.", "Stürmt in den Kampf.", "Charge dans la bataille.")
text("TID_MAGE_DESC", "Throws bursts of embers.", "Wirft Salven aus Glut.", "Lance des salves de braises.")
# The phrases of the ability descriptions, with the number the battle HUD fills in.
text("TID_ABILITY_SECONDS", "Lasts <NUMBER> s.", "Dauert <NUMBER> s.", "Dure <NUMBER> s.")
text("TID_ABILITY_AREA_SECONDS", "Leaves an area for <NUMBER> s.", "Hinterlässt <NUMBER> s lang eine Fläche.",
     "Laisse une zone pendant <NUMBER> s.")
# The link's phrase also names the link entry's value (<VALUE>: the share of health at which a steered
# character's link ends).
text("TID_ABILITY_LINK_SECONDS", "Links for <NUMBER> s, down to <VALUE> % health.",
     "Verbindet <NUMBER> s lang, bis <VALUE> % Gesundheit.", "Lie pendant <NUMBER> s, jusqu'à <VALUE> % de santé.")
text("TID_ABILITY_MULTIPLIER", "Hits <NUMBER> times as hard.", "Trifft <NUMBER>-mal so hart.",
     "Frappe <NUMBER> fois plus fort.")
text("TID_ABILITY_CHAIN_PERCENT", "Its chained shot starts <NUMBER> % smaller.",
     "Sein Folgeschuss beginnt <NUMBER> % kleiner.", "Son tir enchaîné commence <NUMBER> % plus petit.")
text("TID_ABILITY_REDUCTION", "Shrugs off <NUMBER> % of the damage.", "Wehrt <NUMBER> % des Schadens ab.",
     "Ignore <NUMBER> % des dégâts.")
text("TID_ABILITY_STEP_SECONDS", "<NUMBER> s longer per level step.", "<NUMBER> s länger je Stufe.",
     "<NUMBER> s de plus par palier.")

# ---- table 17, 18: battle objects ----
table(17, [
    ("cached_033", {"TypeKeyword": "Decoration", "Layer": "Ground", "Int1": 1}),
    ("cached_034", {"TypeKeyword": "Obstacle", "Layer": "Ground", "Int1": 2}),
    ("cached_035", {"TypeKeyword": "Pickup", "Layer": "Over", "Int1": 3}),
    ("barrel", {"TypeKeyword": "Obstacle", "Layer": "Ground", "Int1": 10, "Table18Row": "Barrier"}),
    ("big_barrel", {"Template": "barrel", "TypeKeyword": "Obstacle", "Layer": "Ground", "Int1": 20}),
    ("volley_blast", {"TypeKeyword": "Geyser", "Layer": "Ground", "Int3": 120, "Int4": 25, "Flag1": True,
                      "Table07RowA": "spawn_glow"}),
    ("knight_fall", {"TypeKeyword": "Fire", "Layer": "Ground", "Int2": 2000, "Int3": 150, "Table07RowA": "spawn_glow"}),
    ("ember_burn", {"TypeKeyword": "Fire", "Layer": "Ground", "Int2": 1500, "Int3": 120}),
    # marks a chosen respawn point for the two seconds before the player comes back there
    ("respawn_beacon", {"TypeKeyword": "Beacon", "Layer": "Ground", "Int2": 2000, "Int3": 150}),
    # The standard explosions a shot with an explosion damage leaves where it ends (a super's shot the
    # second); the battle finds them by name.
    ("shot_explosion", {"TypeKeyword": "Geyser", "Layer": "Ground", "Int3": 150}),
    ("super_explosion", {"TypeKeyword": "Geyser", "Layer": "Ground", "Int3": 250}),
    # The snare a `snare_bolt` leaves where it ends: a trap (kind 5) that stays at the height where the
    # shot ended because its Table17Row `snare_net` has Flag6 (the net alone would do the same).
    ("snare_net", {"TypeKeyword": "Trap", "Layer": "Ground", "Int2": 2000, "Int3": 100, "Flag6": True}),
    # Growth: the per cent by which the aim circle of a flat shot leaving it widens over the shot's reach.
    ("snare", {"TypeKeyword": "Trap", "Layer": "Ground", "Int2": 2000, "Int3": 100, "Table17Row": "snare_net",
               "Growth": 40}),
    # A wall that bursts up for two seconds, the tiles around it shaken as it appears (no sample shot
    # leaves it).
    # Everyone sees it, wherever it stands (AlwaysVisible).
    ("wall_burst", {"TypeKeyword": "Wall", "Layer": "Ground", "Int2": 2000, "Int3": 150, "Table07RowA": "spawn_glow",
                    "AlwaysVisible": True}),
    # The altar the archer's volley names (kind 20): it needs the effect row "altar_flame" besides its own
    # (last: the battle numbers the rows before it).
    ("volley_altar", {"TypeKeyword": "Altar", "Layer": "Ground", "Int2": 1500}),
    # The zone an aimed bolt leaves: Size is its extent in range units (the aim circle is Size - 1).
    ("bolt_zone", {"TypeKeyword": "Fire", "Layer": "Ground", "Int2": 1500, "Int3": 120, "Size": 4}),
    # The blast of a tile trap going off; the battle finds it by name (an item of the trap's owner that
    # names a blast replaces it).
    ("trap_blast", {"TypeKeyword": "Geyser", "Layer": "Ground", "Int3": 200}),
    # The ring a cycle spawner (a "Well", kind 24) raises when it starts; the battle finds it by name.
    # No sample battle places such a spawner.
    # Only its owner's team sees it (OwnerOnly); its snapshots send the state flag (Mode 8) and the
    # second percentage (Shape 4).
    ("cycle_area", {"TypeKeyword": "Decoration", "Layer": "Ground", "Int2": 1000, "Int3": 150, "OwnerOnly": True,
                    "Mode": 8, "Shape": 4}),
], extra=[("Size", I), ("Growth", I),
          # The snapshot's columns: seen by the owner's team only, seen by everyone, the state and shape
          # values.
          ("OwnerOnly", B), ("AlwaysVisible", B), ("Mode", I), ("Shape", I)])
table(18, [
    ("Barrier", {"Text1": "barrier", "Int1": 1, "Keyword": "Ground"}),
    ("Gate", {"Text1": "gate", "Int1": 2, "Keyword": "Over", "Table17Row": "barrel"}),
    ("Deco_flowers", {"Text1": "flowers", "Template": "Barrier", "Keyword": "Ground"}),
    # A mine glows while it is seen (its idle effect).
    ("Mine", {"Text1": "mine", "Keyword": "Ground", "Table07RowA": "glow"}),
    # The pick-up of game mode 0, shown as the prop model (Text6) in the battle's model scene.
    ("Totem", {"Text1": "totem", "Keyword": "Over", "Flag1": True, "Int4": 2, "Text6": "prop"}),
    # The object pair of the type-16 abilities (kind 49): one where the user stands, one at the aim.
    ("Throne", {"Text1": "throne", "Keyword": "Ground"}),
    # A beacon (kind 6) blinks red faster as its second of fuse time (Int2) runs out; no sample battle
    # places it.
    # Everyone sees it (Flag4); its snapshots give its tile, not its point (CoarsePosition).
    ("Beacon", {"Text1": "beacon", "Keyword": "Over", "Int2": 1000, "Flag4": True, "CoarsePosition": True}),
    # A door (kind 46) shown as the prop model (Text6), the crate model its second one (Text8), casting a
    # shadow (Flag3); a turning gate (kind 16) as the prop model. No sample battle places them.
    ("Mirror", {"Keyword": "Ground", "Text6": "prop", "Text8": "crate", "Flag3": True}),
    ("Bridge", {"Keyword": "Over", "Text6": "prop"}),
    # The storm of the showdown modes: its model file (Text6) is queued with every showdown battle.
    ("Deco_showdown_storm", {"Keyword": "Over", "Text6": "models/prop.qlm"}),
    # The boost (kind 9) that a character defeated in a showdown mode leaves: the one who takes it gains
    # 10 per cent of damage (Int1) and 200 hit points (Int2), and counts one more upgrade.
    # Its model is the arena's own (the stand-in name the arena map's ArenaModel replaces).
    ("Banner", {"Text1": "totem", "Keyword": "Over", "Flag1": True, "Int1": 10, "Int2": 200, "Int4": 2,
                "Text6": "arena_model"}),
    # A healing spot (kind 32): its warning takes the second look (AltWarning); no sample battle places it.
    # It goes off 700 ms after it is made (Int2) and lasts 5 ticks at most (Int3).
    # Its main clip, the nine-frame "volley" export of the main clip file, starts stopped at a random frame
    # (StartFrameMode 2).
    ("Healer", {"Text1": "volley", "Text3": MAIN_CLIP, "Keyword": "Ground", "Int2": 700, "Int3": 5, "AltWarning": True, "StartFrameMode": 2,
                "Table07RowB": "glow"}),
    # What a character defeated in bounty (game mode 11) and in game mode 27 scatters, one for each item it
    # carried: pick-ups made from the totem (their Template gives their kind, 3, and its trigger columns).
    # The battle finds them by name; last, so that the rows before them keep their numbers.
    ("Star", {"Text1": "totem", "Keyword": "Over", "Template": "Totem", "Text6": "prop"}),
    ("Relic", {"Text1": "totem", "Keyword": "Over", "Template": "Totem", "Text6": "prop"}),
    # The fixed rows of the first placement, found by name: the objects of the '4' markers (the chest in
    # mode 12, the crystal in mode 14, the rock in the other modes but the showdowns) and of variant 5's '0'
    # markers (chest, rock), the stones an arena that scatters objects strews over its map, and the placed
    # object of an item command (kind 37). Last, so that the rows before them keep their numbers.
    ("Chest", {"Text1": "totem", "Keyword": "Ground", "Text6": "prop"}),
    ("Crystal", {"Text1": "totem", "Keyword": "Over", "Text6": "prop"}),
    ("Rock", {"Text1": "barrier", "Keyword": "Ground"}),
    ("Deco_stones", {"Text1": "flowers", "Keyword": "Ground"}),
    ("Geyser", {"Text1": "totem", "Keyword": "Ground", "Int3": 400, "Text6": "prop"}),
], extra=[("StartFrameMode", I), ("AltWarning", B), ("CoarsePosition", B)])

# ---- table 20: abilities ----
table(20, [
    # Text1: the ability's description key (the battle HUD shows it).
    # AttackLength: the volley takes 250 ms; the archer's voice follows it.
    # AnimRate: its attack animation's rate; its length comes from the archer's attack card (AnimLength).
    # ValueBonus: what the volley adds to the value of an ability that names it as its BonusRow.
    # WidensAim: its aim strip adds the archer's AimWidth to the arrows' width; Spread: its aim circle
    # widens by 20 with the distance.
    ("volley", {"Kind": "Kind1", "WidensAim": True, "Spread": 20, "AttackLength": 250, "ValueBonus": 50, "AnimRate": 2, "Int1": 3, "Int2": 1000, "Projectile": "arrow_volley", "Character": "archer",
                "Effect1": "hit_spark", "Effect3": "glow", "Sound": "hit", "Table17Row2": "volley_altar",
                "Text1": text("TID_VOLLEY_DESC", "Three arrows at once.", "Drei Pfeile auf einmal.",
                              "Trois flèches à la fois.")}),
    # The visual plays Effect1 as the attack's pose, Effect2 as the pose of its lock (a dash) and places
    # Effect3 and Effect4 where the attack starts. Int16 1: the dash runs along the ground, so its aimed
    # landing point is placed on a cell free of walls; AimsAlongMove: a tap dashes where the knight runs.
    # Table20Row2: the recall the knight's stats popup lists as the super's follow-up row (its Int8 damage).
    # Int19: the charge's value (200), raised by the ValueBonus of its BonusRow, the volley (kind 1): the
    # stats popup shows its power as 250.
    # AlternateForm1: the charge's other form, the long charge (a character of row kind 11 with this
    # form takes one of the two when its super becomes ready).
    ("charge", {"Kind": "Kind2", "AnimRate": 1, "AnimLength": 4, "AnimByCharge": True, "Int1": 1, "Int2": 1500, "Int16": 1, "AimsAlongMove": True, "Character": "knight", "AlternateForm1": "charge_long",
                "Effect1": "spawn_glow", "Table20Row2": "recall", "Int19": 200, "BonusRow": "volley",
                "Effect2": "glow", "Effect3": "hit_spark",
                "Text1": text("TID_CHARGE_DESC", "Dashes at the foe.", "Stürmt auf den Gegner.",
                              "Fonce sur l'ennemi.")}),
    # The mage's recall (Kind13): its first hive (table 18 kind 43) sends Projectile back to the mage, homing
    # on it, 600 damage (Int8); one use (Int7) charging in 4 s (Int6).
    ("recall", {"Kind": "Kind13", "Projectile": "ember_back", "Character": "mage", "Int2": 1200, "Int6": 4000,
                "Int7": 1, "Int8": 600,
                "Text1": text("TID_RECALL_DESC", "Calls an ember back from the hive.",
                              "Ruft eine Glut aus dem Nest zurück.", "Rappelle une braise de la ruche.")}),
    ("charge_long", {"Kind": "Kind2", "Int1": 2, "Int2": 2000, "Character": "knight", "Table20Row1": "charge"}),
    # The knight's main attack (Kind0): two arrows 60 units either side of the aim (Int1 shots, Int13 spread),
    # 10 sub-tiles out (Int4), three stored uses (Int7) that recharge in 900 ms each (Int6) after an 800 ms
    # cooldown (Int5), 760 damage (Int8, +40 per 20 levels in Int10), aimed at the point (Flag1) and fired at
    # once (Flag2). Int14: the knight's own attack, when it fires it by itself (a bot), reloads in 800 ms.
    # SummonRow / SummonCount: the shot places one tower where it lands (its aim circle: 2.3 range units).
    ("knight_shot", {"Kind": "Kind0", "AnimRate": 2, "AnimLength": 12, "Projectile": "arrow", "Character": "knight", "Int1": 2, "Int13": 60,
                     "Int14": 800,
                     "SummonRow": "tower", "SummonCount": 1,
                     "Effect1": "hit_spark", "Effect3": "shot_trail",
                     "Text1": text("TID_KNIGHT_SHOT_DESC", "Two arrows side by side.", "Zwei Pfeile nebeneinander.",
                                   "Deux flèches côte à côte."),
                     "Int4": 10, "Int5": 800, "Int6": 900, "Int7": 3, "Int8": 760, "Int10": 40, "Flag1": True,
                     # The three uses charge as one bar: the ammunition bar fills over all of them at once.
                     "Flag2": True, "OneBarCharge": True,
                     # The knight's voice waits the 400 ms its shot takes.
                     "AttackLength": 400}),
    # The duelist's main attack (Kind0): two arrows 80 units apart, 12 sub-tiles out, 500 damage; charge type
    # 13 (Int23: while aimed the charge level narrows the pair by 10 units a level); after two supers (Int15)
    # the next shot is a streak shot, a bolt (Projectile3) at 150 % damage (Int21).
    ("duelist_shot", {"Kind": "Kind0", "Projectile": "arrow", "Character": "duelist", "Int1": 2, "Int13": 80, "Int14": 600,
                      "Int4": 12, "Int5": 600, "Int6": 900, "Int7": 3, "Int8": 500, "Flag1": True, "Flag2": True,
                      "Int15": 2, "Int21": 150, "Projectile3": "bolt", "Int23": 13,
                      # Each use leaves a status: 25 % more damage for two seconds.
                      "StatusKind": 2, "StatusTime": 2000, "StatusValue": 25,
                      # Under shot pattern 11 (not the duelist's) variant 1: the second projectile, +20 % damage.
                      "Variant": 1, "VariantPercent": 20}),
    # The warden's abilities: a pair of thrones (Kind16) 8 sub-tiles out, and its ward (Kind2 with a
    # projectile: a volley of one ward spark, or the class-10 buff).
    ("warden_pair", {"Kind": "Kind16", "Character": "warden", "Int2": 800, "Int4": 8, "Int7": 1, "Int6": 3000}),
    # The ward lands where it is thrown: an area circle of AreaRadius (range units x 100) around the point,
    # widened by Spread; ThrowSpeed the speed its aim path is drawn with.
    ("warden_ward", {"Kind": "Kind2", "Projectile": "ward_spark", "Character": "warden", "Int1": 1, "Int2": 1000,
                     "Int4": 10, "Int7": 1, "Int6": 5000, "AreaRadius": 250, "Spread": 35, "ThrowSpeed": 1500}),
    # A piercing volley (pattern kind 11) that adds 25 % (Int23) to the value of a card linking it, twice
    # with its second row; only the retired card below links it.
    ("piercing_volley", {"Kind": "Kind11", "Int23": 25, "Table20Row1": "volley"}),
    # The tower's bolt must be aimed (MustAim): no auto-aim, a tap only tells the player to aim it.
    # ZoneRow: the bolt leaves a bolt_zone; its aim circle is the zone's Size - 1 range units.
    # Int14: the tower fires its own bolt every 700 ms.
    ("aimed_bolt", {"Kind": "Kind0", "Projectile": "bolt", "Character": "tower", "ZoneRow": "bolt_zone", "Int1": 1, "Int4": 14, "Int14": 700,
                    "Int5": 700, "Int6": 1000, "Int7": 2, "Int8": 900, "MustAim": True}),
    # The attacks a linked character aims under battle rule 17 in place of its partner's: a bolt as its main
    # attack, a volley as its super.
    ("linked_rule_shot", {"Kind": "Kind0", "Projectile": "bolt", "Int1": 1, "Int4": 9, "Int8": 400}),
    ("linked_rule_super", {"Kind": "Kind1", "Projectile": "arrow_volley", "Int1": 3, "Int2": 1000, "Int4": 12}),
    # The duelist's super: a shield (Kind14) held up for three seconds (Int3); its player's characters show
    # the shield's effect while it is up.
    # Its chain (the row's second line) is one entry: the glow and the spring theme's clip file, which the
    # battle preloads with the attack.
    ("duelist_guard", {"Kind": "Kind14", "Character": "duelist", "Int3": 3000, "Effect5": ["", "glow"],
                       "Text2": ["", "clips/theme_spring.qc"]}),
], extra=[("StatusKind", I), ("StatusTime", I), ("StatusValue", I), ("Variant", I), ("VariantPercent", I),
          # The aim's columns: the spread and area radius its circle shows, the throw speed of its path, the
          # placement mode of its landing point (0: from the flight kind, 99: none) and NoAimIndicator (no
          # strips or sector while aimed).
          ("Spread", I), ("AreaRadius", I), ("ThrowSpeed", I), ("PlacementMode", I), ("NoAimIndicator", B),
          # Waves: how many waves of shots the attack sends (the stats popup's count of waves; 0: one).
          ("Waves", I),
          # AimsAlongMove: a tap aims the attack along the character's movement (or facing).
          ("AimsAlongMove", B),
          # FiresWhileHolding: fired while its character holds an object (no sample row); AimsAbsolutely:
          # a command's point is a place on the map, not an offset from the character (no sample row).
          ("FiresWhileHolding", B), ("AimsAbsolutely", B),
          # ZoneRow: the table-17 zone the attack leaves; SummonRow and SummonCount: the character it places.
          ("ZoneRow", S), ("SummonRow", S), ("SummonCount", I),
          # The attack animation a shot starts on its character: AnimLength / AnimRate ticks, times the
          # slot's charge / 1000 for an AnimByCharge row fired with two uses or more.
          ("AnimRate", I), ("AnimLength", I), ("AnimByCharge", B),
          # BonusRow: the table-20 row whose ValueBonus adds to this row's value (Int19) when it is of kind 1.
          ("BonusRow", S), ("ValueBonus", I),
          # WidensAim: the aim's strip is as wide as the shot and its character's AimWidth together.
          ("WidensAim", B)])

# ---- table 21, 22: lists of characters and amounts ----
table(21, [
    ("starter_pack", {"Characters1": "archer|knight", "Int1": 1, "Character": "archer",
                      "Amounts": "gold;100;gems;5"}),
    ("small_pack", {"Characters1": "knight", "Int1": 2, "Amounts": "gold;50"}),
])
table(22, [
    ("offer_a", {"Text1": "offer", "Int1": 1, "Character": "archer", "Table05Amounts": "gold;100;gems;5"}),
    ("offer_b", {"Text1": "offer", "Int1": 2, "Table05Amounts": "gold;25"}),
])

# ---- table 23: character entries ----
table(23, [
    # Excluded: the archer is left out of the characters a reward of its rarity may show.
    ("archer_base", {"Character": "archer", "Kind": "Base", "Keyword1": "Common", "Int1": 1, "Int2": 2, "Excluded": True,
                     "TextKey": text("TID_ENTRY_ARCHER", "Archer training", "Bogentraining", "Entraînement à l'arc")}),
    ("knight_base", {"Character": "knight", "Kind": "Base", "Keyword1": "Rare", "Int1": 1, "Int2": 2,
                     "TextKey": text("TID_ENTRY_KNIGHT", "Knight training", "Rittertraining", "Entraînement du chevalier")}),
    ("archer_volley", {"Character": "archer", "Kind": "Kind030", "Keyword1": "Common", "Target": "volley",
                       "Param": 1, "Amount": 3, "TextKey": text("TID_ENTRY_VOLLEY", "Volley", "Salve", "Salve")}),
    # The charge links to the knight's base entry: the entry that follows it.
    ("knight_charge", {"Character": "knight", "Kind": "Kind030", "Keyword1": "Rare", "Target": "charge",
                       "Param": 4, "Int4": 2, "Amount": 1, "LinkedEntry": "knight_base",
                       "TextKey": text("TID_ENTRY_CHARGE", "Charge", "Ansturm", "Charge")}),
    # Amount2: the rarity-6 characters a player owns before the track currency buys the mage.
    ("mage_base", {"Character": "mage", "Kind": "Base", "Keyword1": "Rare", "Int1": 1, "Int2": 2, "Amount2": 2,
                   "TextKey": text("TID_ENTRY_MAGE", "Mage training", "Magiertraining", "Entraînement du mage")}),
    # A skin (Param 4): the duelist's shots become bolts, its second ability's arrows stay arrows, its
    # streak shot becomes a hex bolt, and its ordinary shots that explode leave the volley's blast in place
    # of the standard explosion.
    ("duelist_skin", {"Character": "duelist", "Kind": "Kind001", "Keyword1": "Epic", "Param": 4, "Int4": 1,
                      "SkinProjectile1": "bolt", "SkinProjectile2": "arrow", "SkinProjectile3": "hex_bolt",
                      "SkinExplosion": "volley_blast",
                      "TextKey": text("TID_ENTRY_DUELIST_SKIN", "Duelist bolts", "Duellantenbolzen", "Carreaux du duelliste")}),
    # The archer's cards of its main attack (index 2) and super (index 3): a base value per stat (Amount,
    # Amount2, Amount3, Amount4) and a growth per level (Step1 to Step3) that the stats popup shows.
    # A retired card of the same index, left in the table disabled: the lookups skip it.
    ("archer_attack_card_old", {"Character": "archer", "Kind": "Kind002", "Keyword1": "Common", "Param": 2,
                                "Amount": 1, "Disabled": True, "TextKey": "TID_ENTRY_ARCHER_ATTACK"}),
    # Its kind (Kind002) gives the archer's main attack animation the length AnimLength (ticks x rate).
    ("archer_attack_card", {"Character": "archer", "Kind": "Kind002", "Keyword1": "Common", "Param": 2,
                            "Amount": 400, "Step1": 20, "Amount2": 2, "AnimLength": 10,
                            "TextKey": text("TID_ENTRY_ARCHER_ATTACK", "Longbow", "Langbogen", "Arc long")}),
    # A retired card (disabled, so no lookup finds it) linking the piercing volley: its value takes the
    # volley's share.
    ("archer_piercing_card", {"Character": "archer", "Kind": "Kind030", "Keyword1": "Common", "Target": "piercing_volley",
                              "Param": 6, "Amount": 3, "Step1": 1, "Disabled": True, "TextKey": "TID_ENTRY_VOLLEY"}),
    ("archer_super_card", {"Character": "archer", "Kind": "Kind003", "Keyword1": "Common", "Param": 3,
                           "Amount": 900, "Step1": 45, "Amount4": 6,
                           "TextKey": text("TID_ENTRY_ARCHER_SUPER", "Rain of arrows", "Pfeilregen", "Pluie de flèches")}),
    # The gadgets the players carry into battle (GadgetType: what it does; "spark" marks its owner's traps
    # with GadgetEffect while it runs), three uses each, their icon in the battle screen's clip file, their
    # range ring around the owner (GadgetTargeting 1) 900 units wide. GadgetEffect plays on the owner's
    # main character as a use is spent and while the gadget runs, GadgetEffectOther on its other
    # characters. The mage's overdrive (GadgetMode 2) makes its ordinary attacks fire the bolt
    # (GadgetShot) while it runs, its attacks then taking 450 ms (GadgetAttackLength, which the voice
    # after an own attack waits on); the duelist's lookout (GadgetMode 0) shows its team the whole map while
    # it runs.
    ("archer_gadget", {"Character": "archer", "Kind": "Kind021", "Keyword1": "Common", "GadgetType": "spark",
                      "GadgetEffect": "glow", "GadgetEffectOther": "glow", "GadgetUses": 3, "GadgetFull": 100, "IconFile": "ui/battle.qc",
                      "IconExport": "battle_gadget_icon_spark", "GadgetTargeting": 1, "GadgetRadius": 900,
                      "TextKey": "TID_ENTRY_SPARK"}),
    ("knight_gadget", {"Character": "knight", "Kind": "Kind021", "Keyword1": "Common", "GadgetType": "spark",
                      "GadgetEffect": "glow", "GadgetEffectOther": "glow", "GadgetUses": 3, "GadgetFull": 100, "IconFile": "ui/battle.qc",
                      "IconExport": "battle_gadget_icon_spark", "GadgetTargeting": 1, "GadgetRadius": 900,
                      "TextKey": "TID_ENTRY_SPARK"}),
    ("mage_gadget", {"Character": "mage", "Kind": "Kind023", "Keyword1": "Common", "GadgetType": "overdrive",
                      "GadgetMode": 2, "GadgetAttackLength": 450, "GadgetShot": "bolt", "GadgetEffect": "glow", "GadgetEffectOther": "glow", "GadgetUses": 3, "GadgetFull": 100, "IconFile": "ui/battle.qc",
                      "IconExport": "battle_gadget_icon_spark", "GadgetTargeting": 1, "GadgetRadius": 900,
                      "TextKey": "TID_ENTRY_SPARK"}),
    # The warden's overdrive (GadgetMode 16) lets its ordinary attacks pass walls while it runs.
    ("warden_gadget", {"Character": "warden", "Kind": "Kind023", "Keyword1": "Common", "GadgetType": "overdrive",
                       "GadgetMode": 16, "GadgetValue": 1, "GadgetEffect": "glow", "GadgetUses": 3, "GadgetFull": 100,
                       "IconFile": "ui/battle.qc", "IconExport": "battle_gadget_icon_spark", "GadgetTargeting": 1,
                       "GadgetRadius": 900, "TextKey": "TID_ENTRY_SPARK"}),
    # The knight's second gadget, an overdrive of GadgetMode 14: its ordinary attacks spread over
    # GadgetValue degrees while it runs (a loadout that picks it; the knight carries its spark by default).
    ("knight_overdrive", {"Character": "knight", "Kind": "Kind023", "Keyword1": "Common", "GadgetType": "overdrive",
                          "GadgetMode": 14, "GadgetValue": 60, "GadgetEffect": "glow", "GadgetUses": 3, "GadgetFull": 100,
                          "IconFile": "ui/battle.qc", "IconExport": "battle_gadget_icon_spark", "GadgetTargeting": 1,
                          "GadgetRadius": 900, "TextKey": "TID_ENTRY_SPARK"}),
    # While the duelist's lookout runs, the duelist's other characters hold still (GadgetStopsOthers).
    ("duelist_gadget", {"Character": "duelist", "Kind": "Kind012", "Keyword1": "Common", "GadgetType": "lookout",
                      "GadgetMode": 0, "GadgetStopsOthers": True, "GadgetEffect": "glow", "GadgetUses": 3, "GadgetFull": 100, "IconFile": "ui/battle.qc",
                      "IconExport": "battle_gadget_icon_spark", "GadgetTargeting": 1, "GadgetRadius": 900,
                      "TextKey": "TID_ENTRY_SPARK"}),
    # The mage's second gadget, an overdrive of GadgetMode 1: its ordinary attacks spread over GadgetValue
    # degrees in place of their own spread while it runs (a loadout that picks it).
    ("mage_overdrive", {"Character": "mage", "Kind": "Kind023", "Keyword1": "Common", "GadgetType": "overdrive",
                        "GadgetMode": 1, "GadgetValue": 40, "GadgetEffect": "glow", "GadgetUses": 3, "GadgetFull": 100,
                        "IconFile": "ui/battle.qc", "IconExport": "battle_gadget_icon_spark", "GadgetTargeting": 1,
                        "GadgetRadius": 900, "TextKey": "TID_ENTRY_SPARK"}),
], extra=[TEXT_KEY, ("AnimLength", I),
          # While the gadget runs: its owner's player character cannot act, its owner's other characters
          # cannot act, no character of its owner starts an ability.
          ("GadgetStopsActing", B), ("GadgetStopsOthers", B), ("GadgetBlocksAbilities", B)])
text("TID_ENTRY_SPARK", "Spark", "Funke", "Étincelle")
text("TID_ENTRY_ARCHER_ATTACK_DESC", "Shoots a long-range arrow.", "Schießt einen weiten Pfeil.", "Tire une flèche à longue portée.")
# The stat rows of the character stats popup and card tooltips (battle_view/hud/CardStats.cpp).
text("TID_STAT_PERCENT", "<VALUE>%", "<VALUE> %", "<VALUE> %")
text("TID_STAT_ROW_PLAIN", "<VALUE>", "<VALUE>", "<VALUE>")
text("TID_STAT_ROW_GROWTH", "<VALUE> +<GROWTH>", "<VALUE> +<GROWTH>", "<VALUE> +<GROWTH>")
# The character stats popup's labels and templates.
text("TID_STAT_HITPOINTS", "Health", "Leben", "Vie")
text("TID_STAT_COUNT", "Shots", "Schüsse", "Tirs")
text("TID_STAT_UPGRADES", "From upgrades", "Durch Verbesserungen", "Par améliorations")
text("TID_STAT_RELOAD", "Reload", "Nachladen", "Rechargement")
text("TID_STAT_RANGE", "Range", "Reichweite", "Portée")
text("TID_STAT_PERCENT_ROW", "Effect", "Wirkung", "Effet")
text("TID_STAT_PERCENT_ROW_B", "Effect", "Wirkung", "Effet")
text("TID_STAT_PIECES", "Pieces", "Teile", "Morceaux")
text("TID_STAT_PIECES_VALUE", "<COUNT> pieces", "<COUNT> Teile", "<COUNT> morceaux")
text("TID_STAT_DURATION", "Duration", "Dauer", "Durée")
text("TID_STAT_SUPER", "Super", "Super", "Super")
text("TID_STAT_SUPER_B", "Super", "Super", "Super")
text("TID_STAT_SUPER_VALUE", "Super value", "Superwert", "Valeur du super")
text("TID_STAT_PROJECTILE", "Projectile", "Geschoss", "Projectile")
text("TID_STAT_EXTRA", "Extra", "Extra", "Extra")
text("TID_STAT_FOLLOW_UP", "Follow-up", "Folgeangriff", "Suite")
text("TID_STAT_SUPER_POWER", "Power", "Stärke", "Puissance")
text("TID_STAT_SUPER_TIME", "Super duration", "Superdauer", "Durée du super")
text("TID_STAT_SUPER_TIME_B", "Form duration", "Formdauer", "Durée de la forme")
text("TID_STAT_ATTACK_HEADING", "Attack", "Angriff", "Attaque")
text("TID_STAT_SUPER_HEADING", "Super", "Super", "Super")
text("TID_STAT_VALUE_COUNT", "<COUNT>x <VALUE>", "<COUNT>x <VALUE>", "<COUNT>x <VALUE>")
text("TID_STAT_VALUE_GROWTH", "<VALUE> +<GROWTH>", "<VALUE> +<GROWTH>", "<VALUE> +<GROWTH>")
text("TID_STAT_WAVES", "<COUNT> waves, <RANGE> range", "<COUNT> Wellen, <RANGE> Reichweite", "<COUNT> vagues, portée <RANGE>")
text("TID_BADGE_FIRST", "Badge", "Abzeichen", "Insigne")
text("TID_BADGE_SECOND", "Badge", "Abzeichen", "Insigne")
text("TID_BADGE_CLASS", "Class", "Klasse", "Classe")
text("TID_BADGE_FLAG", "Badge", "Abzeichen", "Insigne")
text("TID_BADGE_FIFTH", "Badge", "Abzeichen", "Insigne")
text("TID_BADGE_CLASS_B", "Class", "Klasse", "Classe")
text("TID_BADGE_FORMS", "Forms", "Formen", "Formes")
text("TID_STAT_ROW_FLAGGED", "<VALUE>", "<VALUE>", "<VALUE>")
text("TID_ENTRY_ARCHER_SUPER_DESC", "Covers an area with arrows.", "Bedeckt eine Fläche mit Pfeilen.", "Couvre une zone de flèches.")
text("TID_ENTRY_DUELIST_SKIN_DESC", "Fires bolts.", "Schießt Bolzen.", "Tire des carreaux.")
text("TID_ENTRY_ARCHER_DESC", "Raises damage by <VALUE1>.", "Erhöht den Schaden um <VALUE1>.", "Augmente les dégâts de <VALUE1>.")
text("TID_ENTRY_KNIGHT_DESC", "Raises health by <VALUE1>.", "Erhöht die Gesundheit um <VALUE1>.", "Augmente la santé de <VALUE1>.")
text("TID_ENTRY_MAGE_DESC", "Raises damage by <VALUE1>.", "Erhöht den Schaden um <VALUE1>.", "Augmente les dégâts de <VALUE1>.")
text("TID_ENTRY_VOLLEY_DESC", "Fires <VALUE1> arrows.", "Schießt <VALUE1> Pfeile.", "Tire <VALUE1> flèches.")
text("TID_ENTRY_CHARGE_DESC", "Charges <VALUE1> times.", "Stürmt <VALUE1> Mal.", "Charge <VALUE1> fois.")

# ---- table 24: clip play settings ----
table(24, [
    # AnimationFlags bit 8: standing idle, a skin with an ammunition effect holds it while the main attack is full.
    ("idle", {"Start": 0, "End": 30, "Percent": 100, "Time1": 0, "Markers": "10;hit:20", "AnimationFlags": 256}),
    ("attack", {"Start": 31, "End": 60, "Percent": 100, "Time1": 100, "Flag1": True, "Markers": "45"}),
    # The warden's banner: its rest and its wave over the rest once the warden has stood a while.
    ("warden_signature_idle", {"Start": 0, "End": 30, "Percent": 100, "Time1": 0}),
    ("warden_signature_attack", {"Start": 31, "End": 60, "Percent": 100, "Time1": 100}),
])

# ---- table 27: tile kinds (the map layouts name them by their symbol; Flag8: the map editor's palette
# offers the kind, and places it by its symbol, which the kinds of the fixed map characters do not need) ----
TILE_KINDS = [
    # ModelName: how the map editor's palette shows the kind (tile_<x>: from the tile set's groups;
    # own_model: the kind's own ModelFile and PartName, which the arena view also shows).
    ("cached_038", ".", "Ground", {"ModelName": "tile_ground"}),         # plain ground, and unknown symbols
    ("cached_039", "#", "Wall", {"Flag1": True, "Flag2": True, "Flag8": True, "ModelName": "tile_wall"}),
    # Sparkle: a battle's sparkle waves flash the kind's tiles; Cycling: they play the 6-second cycle.
    # AffectsNeighbours: the kind's look joins its neighbours of the same kind (the map editor redraws the
    # cells around a placed or removed one).
    ("cached_040", "w", "Water", {"Flag1": True, "Flag8": True, "Sparkle": True, "Cycling": True,
                                   "ModelName": "tile_water", "AffectsNeighbours": True, "Text2": "water_ripple"}),
    ("cached_041", "b", "Bush", {"Flag3": True, "Flag8": True, "ModelCount": 4, "ModelName": "tile_bush"}),
    # EffectName: the effect row a broken tile starts.
    # BreakReaction: a hit crate flashes (1: the plain flash), then takes no unforced hit for 150 ms.
    ("cached_042", "x", "Crate", {"Flag1": True, "Flag2": True, "Flag4": True, "Int2": 10, "Flag8": True,
                                  "EffectName": "crate_break", "BreakReaction": 1, "BreakPauseMs": 150,
                                  "ModelName": "tile_crate"}),
    ("cached_043", "1", "Object", {"Flag8": True}),
    ("cached_044", "2", "Object", {"Flag8": True}),
    # Placed objects: their own model (ModelFile), part shown alone (PartName), turn (RotationStep).
    ("cached_045", "0", "Object", {"ModelName": "own_model", "ModelFile": "object_point", "RotationStep": 90}),
    ("cached_046", "4", "Object", {"Flag8": True}),
    # ModelCount (here and on the bush): the map editor's palette shows the kind with that many models (2
    # or 4; else one) laid out like the tile.
    # AmbientEffect: the teleporter's shimmer plays on its tile from the battle's start.
    ("cached_047", "c", "Object", {"Flag8": True, "ModelCount": 4, "AmbientEffect": "teleport_shimmer",
                                       "ModelName": "own_model", "ModelFile": "teleport_pad"}),
    ("cached_048", "d", "Object", {"Flag8": True, "ModelCount": 4, "ModelName": "own_model",
                                   "ModelFile": "teleport_pad"}),
    ("cached_049", "F", "Fence", {"Flag1": True, "Flag8": True, "ModelCount": 2, "ModelName": "tile_fence"}),
    ("cached_050", "v", "Object", {"Flag3": True, "Flag8": True, "ModelName": "own_model", "ModelFile": "vine"}),
    ("cached_051", "8", "Object", {"Flag8": True, "ModelName": "own_model", "ModelFile": "objective_blue",
                                   "FlagLayer1": True}),
    ("cached_052", "5", "Object", {}),
    ("cached_053", "h", "Object", {"Int4": 1, "Flag8": True, "ModelName": "own_model", "ModelFile": "hazard"}),
    ("cached_054", "r", "Rock", {"Flag1": True, "Flag2": True, "Flag8": True, "ModelName": "tile_rock"}),
    ("cached_055", "s", "Sand", {"Flag8": True, "ModelName": "tile_sand"}),
    ("cached_056", "t", "Tree", {"Flag1": True, "Flag2": True, "Flag8": True, "ModelName": "tile_tree"}),
    ("cached_057", "g", "Grass", {"Flag8": True, "ModelName": "tile_grass"}),
    ("cached_058", "m", "Mud", {"Int1": 1, "Flag8": True, "ModelName": "tile_mud"}),
    # Flag9 soft (a shot that breaks soft tiles breaks it), Flag10 spreading, Flag11 near-centre.
    ("hedge", "k", "Object", {"Flag1": True, "Flag2": True, "Flag4": True, "Flag9": True, "Flag8": True,
                             "EffectName": "hedge_break", "AffectsNeighbours": True}),
    ("pillar", "p", "Pillar", {"Flag1": True, "Flag2": True, "Flag10": True, "Flag11": True, "Flag8": True,
                               "ModelName": "pillar", "AffectsNeighbours": True}),
    # A path: the arena view shows each of its cells as a piece of the path through it.
    ("path", "N", "Path", {"Flag8": True, "AffectsNeighbours": True}),
    # The corner filler: the wall a closed gate and the corner blocks of mode 5 are made of (not placed by
    # the player, so not in the palette).
    ("corner", "J", "Object", {"Flag1": True, "Flag2": True}),
    # A stream bank: the minimap shows its cells by the kind's model export.
    ("stream", "a", "Object", {"Flag1": True, "ModelName": "stream_bank"}),
    # A shrub: a placed object whose cells take one of two looks and start its sway at their own point.
    ("shrub", "u", "Object", {"Flag3": True, "ModelName": "own_model", "ModelFile": "shrub"}),
    # Fog: a kind of a category the arena view has no visual for (its cells show nothing).
    ("fog", "q", "Fog", {}),
]
table(27, [(name, dict({"Symbol": symbol, "KindName": kind}, **cells)) for name, symbol, kind, cells in TILE_KINDS],
      # AmbientEffect: the effect row each tile of the kind plays from the battle's start (from its corner).
      extra=[("AmbientEffect", S)])

# ---- table 28: ordered character entries ----
# Clip/ClipExport: the clip a collection cell shows for the row; MinTrack, MinLevel, EventKind and
# FeatureKind: what the row asks of the home before it is offered (0: nothing).
table(28, [
    ("order_archer", {"Int1": 1, "Character": "archer", "Order": 1, "Flag1": True,
                      "Clip": MAIN_CLIP, "ClipExport": export("order_archer")}),
    ("order_knight", {"Int1": 2, "Character": "knight", "Order": 2, "Flag1": True, "MinTrack": 1,
                      "Clip": MAIN_CLIP, "ClipExport": export("order_knight")}),
])

# ---- table 29, 44: items and their partner rows ----
# The skins' effects in place of the attack rows' (the battle's character visual): Table07Row1 the effect
# shown while the attack lock holds (the knight's charge), Table07Row3 the pose when the lock lets go,
# Table07Row4 and Table07Row5 the two variants of the main attack's pose, Table07Row2 the effect of an
# ammunition segment filling up (the archer's).
# Flag3: the archer's main attack turns it to its target.
# Table07Row20 to 22: the skin's own status looks: another player's status on a character whose path
# names the wearer, status F set by the wearer, and the wearer's grey (the others keep the stored rows).
SKIN_STATUS_EFFECTS = {"Table07Row20": "zone_wisp", "Table07Row21": "altar_flame", "Table07Row22": "heal_warning_alt"}
SKIN_EFFECTS = {"knight": {"Table07Row1": "glow", "Table07Row3": "spawn_glow", "Table07Row4": "hit_spark",
                           **SKIN_STATUS_EFFECTS},
                "archer": {"Table07Row2": "collect_spark", "Table07Row4": "hit_spark", "Table07Row5": "shot_trail",
                           "Flag3": True, **SKIN_STATUS_EFFECTS},
                # Table07Row23 to 25: the skin's own idle, death and appear looks in place of its
                # character row's (the warden's row names none of its own).
                "warden": {"Table07Row23": "palette_glow", "Table07Row24": "teleport_shimmer",
                           "Table07Row25": "collect_spark"}}
table(44, [
    # Table07Row27: the glow a gauge character (class 12) wearing the bow shows while its gauge is full.
    ("bow", {"Text1": "bow", "Keyword": "Primary", "Projectile1": "arrow", "Table07Row1": "hit_spark", "Table07Row27": "glow",
             "Table04Row1": "hit", "Int1": 1,
             # The partner's model files: the skinned character and the prop (content/models/).
             "Text4": "models/character.qlm", "Text5": "models/prop.qlm"}),
    # effect1 and effect2 (Text56, Text57): the looks a kind-1 area of its wearer spawns with, by the
    # player's value 39.
    ("sword", {"Text1": "sword", "Keyword": "Secondary", "Int1": 2, "Text56": "glow", "Text57": "hit_spark"}),
    # The characters' own appearances (table 16 Table29Row): the 3-D model of the battle (Text4) and its
    # animation rows anim01 (Text6) and anim02 (Text7) of table 24. No Character: the sample model lacks
    # the attack part and the portrait file the checker asks of a playable character's own item.
] + [(name + "_signature", {"Text1": name + "_signature", "Text4": model, "Text6": "idle", "Text7": "attack",
                              # anim20 (Text25) the locomotion layer, anim23 (Text28) the walk, anim24 and
                              # anim25 (Text29, Text30) the two poses of a main attack's start, in turn.
                              **({"Text25": "idle", "Text28": "idle", "Text29": "attack", "Text30": "attack"}
                                 if model.startswith("models/character.qlm") else {}),
                              # anim28 (Text33): the pose at the end of an attack sequence (the archer's as
                              # it stands after a walk, the knight's as its reloads end).
                              **({"Text33": "idle"} if name in ("archer", "knight") else {}),
                              # anim34 and anim35 (Text39, Text40): the archer's special idle while its
                              # player's gadget is charged (29) and the pose each use of it plays (30).
                              **({"Text39": "idle", "Text40": "attack"} if name == "archer" else {}),
                              # clip01 (Text41): the archer's badge clip, drawn into its model's clip texture.
                              **SKIN_EFFECTS.get(name, {}),
                              **({"Text41": "signature_badge"} if name == "archer" else {}),
                              # Text5: the archer's second model, standing with it in a battle whose
                              # player carries a gadget: a satchel whose part follows the archer's "upper"
                              # node as it swings.
                              **({"Text5": "models/satchel.qlm"} if name == "archer" else {}),
                              # Keyword Primary: trail kind 1, the first trail (Table07Row16) while attacking.
                              **({"Keyword": "Primary", "Table07Row16": "attack_trail"} if name == "archer" else {})})
     # The knight's model file carries an item: its model is drawn a quarter larger ("scale").
     for name, model in (("archer", "models/character.qlm"), ("knight", "models/character.qlm;scale(size,1.25)"),
                         ("mage", "models/prop.qlm"), ("duelist", "models/character.qlm"),
                         ("warden", "models/character.qlm"))] + [
    # A second skin of the archer, for a player who chose it: the same animations on a model drawn a
    # quarter larger. LinkedSkin1 and LinkedSkin2: the skins the player's other characters (rows of other
    # categories, by their SkinChoice) wear with it.
    ("archer_ranger", {"LinkedSkin1": "mage_signature", "LinkedSkin2": "duelist_signature", "Text1": "archer_ranger", "Text4": "models/character.qlm;scale(size,1.25)", "Text6": "idle",
                       "Text7": "attack", "Text25": "idle", "Text28": "idle", "Text29": "attack", "Text30": "attack",
                       "Text33": "idle"})])
table(29, [
    # Int10 / Int11: where the item stands in a row's model view (x and z, hundredths); Flag4: the view
    # plays its animation through.
    ("bow", {"Text1": "bow", "Ref1": "bow", "Int6": 0, "Keywords": "Attack|Range",
             "Ref5": ["level_entry_a", "level_entry_b"], "Int10": 50, "Int11": -10,
             # ListedLabel: a label for each listed table-57 row, on the line of that row.
             "ListedLabel": ["apprentice", "expert"],
             # TextureA / TextureB: the bow's previews (the theme reward popup's) draw its meshes in these
             # textures in place of the models' own first and second ones, where a mesh has one.
             "TextureA": "textures/checker.png", "TextureB": "textures/hero-mask.png",
             # OwnedBadge: a reward of the bow shows the owned badge. ViewAnimation: a panel's header spins
             # the bow's model (one of the reward views' animation names, src/screens/rewards/RewardItemView.h).
             "OwnedBadge": True, "ViewAnimation": "spin",
             # SceneFile: the stage the reward views' stage layouts show behind the bow (under scenes/).
             "SceneFile": "stage.ql3d",
             # Count1 / Amount: what a reward of the item says it comes with (ready copies, copies in stock).
             "Count1": 1}),
    # Flag1: a locked item (owned, but not placed in a slot or collected). Int7: the item's kind (2: one
    # that an account link unlocks).
    ("sword", {"Text1": "sword", "Ref1": "sword", "Int6": 0, "Keywords": "Attack", "Ref5": ["level_entry_a"],
               "Flag1": True, "Int7": 2, "Amount": 2}),
] + [(name + "_signature", {"Ref1": name + "_signature", "Int10": 25 if name == "archer" else 0,
                              "Flag4": name != "mage",
                              # MaterialFile: the material set the knight's previews copy their materials from.
                              **({"MaterialFile": "models/character.qlm"} if name == "knight" else {}),
                              # TextureVariant: the knight's signature model is drawn in the first variant
                              # texture over every mesh.
                              **({"TextureVariant": 1} if name == "knight" else {}),
                              # The knight's signature skin speaks its attacks with its own voice.
                              "AttackVoice": "signature_attack_voice" if name == "knight" else "",
                              # ImpactEffect: what the skin's shots add where they hit a character.
                              "ImpactEffect": {"archer": "hit_spark", "knight": "glow"}.get(name, ""),
                              # Companion / CompanionFlag: the knight's model views show the archer beside it
                              # in a view of its own, the warden's the knight in the same view (SharedView).
                              **({"Companion": "archer", "CompanionFlag": True} if name == "knight" else {}),
                              **({"Companion": "knight", "CompanionFlag": True, "SharedView": True}
                                 if name == "warden" else {})})
     for name in ("archer", "knight", "mage", "duelist", "warden")] + [
    # The ranger skin's two textures for the own team (Text1, Text3) and for the other (Text2, Text4), which a
    # battle queues with the skin when a player wears it.
    ("archer_ranger", {"Ref1": "archer_ranger", "Int10": 0, "Flag4": True, "Text1": "textures/hero.png",
                       "Text2": "textures/hero-mask.png", "Text3": "textures/checker.png",
                       "Text4": "textures/solid.ktx"})],
      extra=[("Text5", S), ("MaterialFile", S), ("ListedLabel", S), ("TextureVariant", I), ("ImpactEffect", S),
             ("TextureA", S), ("TextureB", S), ("SceneFile", S)])

# ---- table 36, 41, 43, 59, 65, 76: single references ----
table(36, [("hero_archer", {"Flag1": True, "Int1": 1, "Character": "archer"}),
           ("hero_knight", {"Int1": 2, "Character": "knight"})])
table(41, [("scene_a", {"Text1": MAIN_CLIP, "Text2": export("map_meadow"), "Text3": "scene", "Int1": 1,
                        "Music": "theme", "Text6": "theme.meadow"}),
           ("scene_b", {"Flag1": True, "Text3": "scene", "Int1": 2, "Music": "theme", "Text6": "theme.plain"})])
table(43, [("link_archer", {"Text1": "archer", "Character": "archer", "Int1": 1, "Table46Row": "colours"}),
           ("link_knight", {"Text1": "knight", "Character": "knight", "Int1": 2, "Table46Row": "greys"}),
           # Two rows a new player cannot take yet (level 9): one without and one with a referenced character.
           ("link_tower", {"Text1": "tower", "Int1": 3, "Int2": 1, "Int3": 9}),
           ("link_knight_guard", {"Text1": "knight guard", "Character": "knight", "Int1": 4, "Int2": 2,
                                  "Table46Row": "greys", "Int3": 9})])
table(59, [("cached_089", {"Flag1": True}), ("meadow_map", {"Flag1": False})])
table(65, [("bundle_a", {"Item1": "bow", "Item2": "sword", "Int1": 1}),
           ("bundle_b", {"Item1": "sword", "Int1": 2})])
table(76, [
    # PlaceholderText: what an entry field of the title shows while it is empty.
    ("badge_red", {"TextKey": text("TID_TITLE_RED", "Red badge", "Rotes Abzeichen", "Insigne rouge"), "Table46Row": "colours",
                   "PlaceholderText": text("TID_TITLE_RED_HINT", "Name your badge", "Benenne dein Abzeichen",
                                           "Nomme ton insigne")}),
    ("badge_grey", {"TextKey": text("TID_TITLE_GREY", "Grey badge", "Graues Abzeichen", "Insigne gris"), "Table46Row": "greys"}),
])

# ---- table 2: purchase offers (FlagA, FlagB, Category2 are read by name) ----
# Purchasable: sold in the platform store (asked for at start); offer_gems is the home's store offer.
table(2, [
    ("offer_gems", {"Purchasable": True, "Flag1": False, "Amount": 2, "PurchaseValue": 99, "Int4": 17, "Category": 4, "OptionalInt": 4,
                    "Disabled": False, "NotReleased": True, "Category2": 0, "Text1": "gems"}),
    ("offer_gold", {"Flag1": False, "Amount": 100, "PurchaseValue": 199, "Category": 0, "Disabled": True,
                    "NotReleased": False, "Category2": 1, "Text1": "gold"}),
    # Track passes: Flag1 a pass, Flag2 as well makes the newest progress track premium.
    ("offer_pass", {"Flag1": True, "Flag2": True, "Amount": 0, "PurchaseValue": 499, "Category": 0,
                    "Disabled": True, "NotReleased": False, "Category2": 1, "Text1": "pass"}),
    ("offer_pass_plain", {"Flag1": True, "Flag2": False, "Amount": 0, "PurchaseValue": 299, "Category": 0,
                          "Disabled": True, "NotReleased": False, "Category2": 1, "Text1": "pass"}),
    # Amount offers (category 1): the row reward popup of a value shows the smallest amount covering it.
    ("offer_coins_50", {"Flag1": False, "Amount": 50, "PurchaseValue": 99, "Category": 1, "OptionalInt": 50,
                        "Disabled": False, "NotReleased": True, "Category2": 0, "Text1": "coins"}),
    ("offer_coins_500", {"Flag1": False, "Amount": 500, "PurchaseValue": 499, "Category": 1, "OptionalInt": 500,
                         "Disabled": False, "NotReleased": True, "Category2": 0, "Text1": "coins"}),
    # Gem packs sold in the platform store (the shop of the client runs buys them; the test server names
    # them in its product list).
    ("gems_small", {"Purchasable": True, "Flag1": False, "Amount": 80, "PurchaseValue": 99, "Category": 4,
                    "OptionalInt": 80, "Disabled": False, "NotReleased": True, "Category2": 0, "Text1": "gems"}),
    ("gems_large", {"Purchasable": True, "Flag1": False, "Amount": 1000, "PurchaseValue": 999, "Category": 4,
                    "OptionalInt": 1000, "Disabled": False, "NotReleased": True, "Category2": 0, "Text1": "gems"}),
], extra=[("Disabled", B), ("NotReleased", B), ("Category2", I)])

# ---- table 39: reward rows (two reward slots: type, value, extra, row name) ----
table(39, [
    ("reward_gold", {"Int1": 1, "Int2": 1, "Reward1Type": 1, "Reward1Value": 100, "Int9": -1}),
    ("reward_gems", {"Int1": 1, "Int2": 2, "Reward1Type": 1, "Reward1Value": 5, "Reward2Type": 2,
                     "Reward2Value": 1, "Int9": -1}),
    # Track (6, 0): two tiers of type-37 amounts 1 and 2 (thresholds Int3 + Int4: 120 and 300), one reward each.
    ("step_tier_1", {"Int1": 6, "Int2": 0, "Int3": 100, "Int4": 20, "Reward1Type": 37, "Reward1Value": 1,
                     "Reward2Type": -1, "Int9": -1}),
    ("step_tier_2", {"Int1": 6, "Int2": 0, "Int3": 300, "Reward1Type": 37, "Reward1Value": 2,
                     "Reward2Type": -1, "Int9": -1}),
])

# ---- table 45: clip exports by reward type ----
table(45, [
    # The battle result's card track shows a tier's reward in its reward slot (layout 35, Text23; its pair
    # Text22, layout 34, goes with it): the sample tiers' first slot is Gold (slot kind 0, the reward's type).
    # An empty entry (the home track button's fallback before anything sets it) shows the plain slot in the
    # button's reward view (display context 9, Text30).
    ("reward_views_0", {"Id": 0, "Text22": export("reward_tier_slot"), "Text23": export("reward_tier_slot"),
                        "Text30": export("reward_tier_slot")}),
    ("reward_views", {"Id": 1, "Int1": 1, "Int3": 0, "Int4": 0}),
    # A panel's header (layout 28, Export28) shows a reward of a rarity, a character or an item in its showcase;
    # the panel's rows show characters and items in its two row forms (layouts 32 and 33).
    ("reward_views_2", {"Id": 2, "Int1": 2, "Int3": 1, "Int4": 2, "Text4": export("reward_rarity"),
                        "Export28": "reward_showcase"}),
    # The reward clips of the reward views (display context 3: Text4, the alternate Text5).
    # Goal rows show a character reward in their reward clip (layout 26, Text26).
    ("reward_views_3", {"Id": 3, "Text4": export("reward_character"), "Text5": export("reward_character_special"),
                        "Text26": export("reward_character"),
                        "Export28": "reward_showcase", "Export32": "reward_row_icon", "Export33": "reward_row_model"}),
    # Item rewards show the amount band of their count: up to 10, up to 100, above (the first band's frame).
    # Item rewards have a clip of their own for a single reward on a stage (layout 10, Text11), for two
    # or more (layouts 16 and 17, Text12 and Text13) and for the reward slot of an entry popup (layout 24,
    # Text24); goal cards show them in the single clip (layout 25, Text25).
    ("reward_views_4", {"Id": 4, "Text4": export("reward_item"), "Text11": export("reward_item_single"),
                        "Text25": export("reward_item_single"),
                        "Text12": export("reward_item_pair"), "Text13": export("reward_item_row"),
                        "Text24": export("reward_item_slot"), "Export28": "reward_showcase",
                        "Export32": "reward_row_icon", "Export33": "reward_row_model", "NameKey": text("TID_REWARD_TYPE_ITEM", "Item", "Gegenstand", "Objet"),
                        "FrameLabel": "item", "AmountThresholds": [10, 100], "AmountFrames": [0, 1]}),
    # The battle result's event level reward (type 17) in its reward slot (layout 24, Text24).
    ("reward_views_17", {"Id": 17, "Text24": export("reward_item_slot")}),
    ("reward_views_20", {"Id": 20, "Text4": export("reward_choices"), "Text5": export("reward_choices_special")}),
    # A band for any amount.
    # The level rewards of the tier track also show in the home's progress preview (display context 9: Text30).
    ("reward_views_36", {"Id": 36, "Text4": export("reward_levels"), "Text30": export("reward_levels"),
                         "AmountThresholds": [-1, 5], "AmountFrames": [2, 3]}),
    ("reward_views_37", {"Id": 37, "Text30": export("reward_levels"), "AmountThresholds": [-1, 5],
                         "AmountFrames": [2, 3]}),
])

# ---- table 47: arena maps; table 55: their tile layouts ----
LAYOUT_W, LAYOUT_H = 21, 33


def meadow_layout():
    rows = []
    for r in range(LAYOUT_H):
        line = ["."] * LAYOUT_W
        line[0] = line[-1] = "#"
        if r in (0, LAYOUT_H - 1):
            line = ["#"] * LAYOUT_W
        rows.append(line)
    # Spawn markers: team 0 ('1') at the bottom, the other team ('2') at the top.
    for c in (6, 10, 14):
        rows[2][c] = "2"
        rows[LAYOUT_H - 3][c] = "1"
    # Object points, cover and a pair of teleporters.
    rows[16][10] = "0"
    for c in (4, 5, 15, 16):
        rows[12][c] = "b"
        rows[20][c] = "b"
    for c in (8, 9, 11, 12):
        rows[16][c] = "x"
    rows[8][3] = "c"
    rows[24][17] = "c"
    for r in (14, 15, 17, 18):
        rows[r][2] = "w"
        rows[r][18] = "w"
    return ["".join(line) for line in rows]


def canyon_layout():
    # The night arena: a wall across the middle with three gaps, crates guarding them, bushes on the flanks.
    rows = [list(line) for line in meadow_layout()]
    for r in range(1, LAYOUT_H - 1):
        for c in range(1, LAYOUT_W - 1):
            if rows[r][c] in "bxwc0":
                rows[r][c] = "."
    for c in range(1, LAYOUT_W - 1):
        if c not in (3, 4, 10, 16, 17):
            rows[16][c] = "#"
    for c in (3, 4, 16, 17):
        rows[14][c] = "x"
        rows[18][c] = "x"
    rows[16][10] = "0"
    for r in (8, 9, 23, 24):
        for c in (2, 3, 17, 18):
            rows[r][c] = "b"
    return ["".join(line) for line in rows]


def showdown_layout(base):
    # The arena of the last-standing modes: ten more start markers '1' ahead of the others in reading order,
    # in five pairs (a duo's two players take the two tiles of a pair); the teams' markers of the other
    # modes stay but are not reached.
    rows = [list(line) for line in base]
    for r, c in ((3, 4), (3, 5), (3, 15), (3, 16), (11, 9), (11, 10), (29, 4), (29, 5), (29, 15), (29, 16)):
        rows[r][c] = "1"
    # The points of the supply boxes ('4'), away from the start markers.
    for r, c in ((7, 7), (7, 13), (22, 3), (22, 17), (26, 10)):
        if rows[r][c] == ".":
            rows[r][c] = "4"
    return ["".join(line) for line in rows]


ARENA_SIZE = 60


def open_arena_layout():
    # The open arena of the round-by-round duels (60 x 60): the two sides' start markers at the bottom and
    # top, a ring of crates round the centre point, bushes on the four flanks.
    rows = []
    for r in range(ARENA_SIZE):
        line = ["#"] * ARENA_SIZE if r in (0, ARENA_SIZE - 1) else ["#"] + ["."] * (ARENA_SIZE - 2) + ["#"]
        rows.append(line)
    for c in (27, 30, 33):
        rows[3][c] = "2"
        rows[ARENA_SIZE - 4][c] = "1"
    rows[30][30] = "0"
    for c in (24, 25, 35, 36):
        rows[26][c] = "x"
        rows[34][c] = "x"
    for r in range(20, 40, 3):
        rows[r][8] = "b"
        rows[r][51] = "b"
    return ["".join(line) for line in rows]


# Extras: the records of a layout's numbered tiles ('g') as the map texts write them, in JSON with "'" for
# '"' (the editor gives a numbered tile of a template its link from them).
LAYOUT_ROWS = [("meadow_layout", {"Layout": meadow_layout()}),
           ("canyon_layout", {"Layout": canyon_layout()}),
           ("meadow_showdown_layout", {"Layout": showdown_layout(meadow_layout())}),
           ("canyon_showdown_layout", {"Layout": showdown_layout(canyon_layout())}),
           ("meadow_layout_small", {"Layout": ["#####", "#1.2#", "#####"]}),
           ("open_arena_layout", {"Layout": open_arena_layout()})]
table(55, LAYOUT_ROWS, extra=[("Layout", S), ("Extras", S)])
# The battles' layouts; built_in_layout is the one of a battle of map source 4 (a fixed name): an open
# 21 x 33 arena with three start markers of each side.
BUILT_IN_LAYOUT = (["#" * 21, "#" + "." * 19 + "#", "#....." + "2...2...2" + ".....#"] + ["#" + "." * 19 + "#"] * 13
                   + ["#" + "." * 9 + "0" + "." * 9 + "#"] + ["#" + "." * 19 + "#"] * 13
                   + ["#....." + "1...1...1" + ".....#", "#" + "." * 19 + "#", "#" * 21])
table(19, LAYOUT_ROWS + [("built_in_layout", {"Layout": BUILT_IN_LAYOUT})], extra=[("Layout", S), ("Extras", S)])

table(47, [
    ("meadow", dict({"Text2": MAIN_CLIP, "Text3": export("map_meadow"), "Flag2": True, "Music": "theme",
                     # TileAmbience: the arena's tiles play their kinds' ambient effects.
                     "TileAmbience": True,
                     "Text5": "meadow", "Width": LAYOUT_W, "Height": LAYOUT_H, "Text39": "meadow_a",
                     "Text40": "meadow_b", "Text41": "meadow_c", "Names1": ["grass", "flowers"],
                     "List1Value": [1], "Properties": "wind=0;night=0",
                     # The cell visuals' groups: variant i is line i of GroupXModels, GroupXParts and
                     # GroupXSteps (whole degrees). Walls alternate two looks, bushes and rocks turn, the
                     # ground and sand show a checkerboard, grass cycles its variants, water joins.
                     "GroupAModels": ["wall_a", "wall_b"], "GroupAParts": ["", "cracked"],
                     "GroupBModels": ["fence"], "GroupCModels": ["bush_a", "bush_b", "bush_c"],
                     "GroupCSteps": [90, 90, 90], "GroupDModels": ["crate", "crate"], "GroupEModels": ["floor"],
                     "GroupFModels": ["sand_floor"], "GroupGModels": ["grass_a", "grass_b"],
                     "GroupHModels": ["tree_a", "tree_b"], "GroupIModels": ["rock"], "GroupISteps": [180],
                     "GroupJModels": ["water"], "GroupLModels": ["pillar"], "GroupNModels": ["mud_a", "mud_b"],
                     "GroupNParts": ["wet", "dry"], "BorderValue": 1, "TintRed": 40, "TintGreen": 120,
                     "TintBlue": 200,
                     # The minimap's own symbols of this tile set (the clip file's shared ones here); its
                     # tile exports would start with the prefix, and without them the bare names show.
                     "MinimapPrefix": "minimap_meadow_", "MinimapCentre": "minimap_centre",
                     "MinimapModeSymbol": "minimap_point", "MinimapSideA": "minimap_side_marker_left",
                     "MinimapSideB": "minimap_side_marker_right",
                     # The objective model the map editor's palette shows (objective_<name>).
                     "ObjectiveModel": "banner",
                     # The arena's own model and its alternative, shown by the rows naming their stand-ins.
                     "ArenaModel": "prop", "ArenaAltModel": "satchel",
                     # A cell drawn in its group's second look (variant 1 and above) breaks with the effect
                     # named by its kind's EffectName and this suffix (crate_break_alt).
                     "VariantEffectSuffix": "_alt"},
                    **{f"List{n}Text1": [MAIN_CLIP] for n in range(1, 8)})),
    # IntroCountdown: a battle here opens with the start countdown, the camera flying in from the centre.
    # The "rules" property lists the battle rules the map adds (ids separated by ',').
    ("meadow_night", {"Flag1": True, "Text2": MAIN_CLIP, "Text3": export("map_meadow_night"), "Music": "theme",
                      "Width": LAYOUT_W, "Height": LAYOUT_H, "Properties": "night=1;rules=3", "ArenaModel": "prop",
                      "ArenaAltModel": "satchel", "IntroCountdown": True,
                      # ScatteredObjects: the first placement strews stones over the map.
                      "ScatteredObjects": True}),
    ("open_arena", dict({"Text2": MAIN_CLIP, "Text3": export("map_meadow"), "Flag2": True, "Music": "theme",
                         "Text5": "meadow", "Width": ARENA_SIZE, "Height": ARENA_SIZE, "Text39": "meadow_a", "Text40": "meadow_b",
                         "Text41": "meadow_c", "Names1": ["grass", "flowers"], "List1Value": [1],
                         "Properties": "wind=0;night=0",
                         # The arena's default skin of the archer when its player gives it none.
                         "DefaultSkin1": "archer_ranger", "ArenaModel": "prop", "ArenaAltModel": "satchel"},
                        **{f"List{n}Text1": [MAIN_CLIP] for n in range(1, 8)})),
# The arena's default skins (table-29 rows) of the characters whose players give them none: the archer's,
# the one of category 10 and the warden's (battle_view/view/CharacterVisual.h, SkinFallbacks);
# TileAmbience: the location's tiles play their ambient effects; VariantEffectSuffix: the suffix of the effect
# names of cells drawn in a variant above 0 (empty: no variant effects).
], extra=[("DefaultSkin1", S), ("DefaultSkin2", S), ("DefaultSkin3", S), ("TileAmbience", B), ("ArenaModel", S),
          ("ArenaAltModel", S), ("IntroCountdown", B), ("VariantEffectSuffix", S), ("ScatteredObjects", B)])

# ---- table 48: modes (Index is the row's position; Int2 the order they are offered in; ModeName, Description
# and AltDescription the battle-mode panel's texts); table 54: mode-map pairings ----
# Text14 and Text15: the music rows (table 12) a mode plays, by name; BattleMusic the music its battles
# play; OvertimeText the key of the centre message while the overtime's banner runs; the four sound columns the table-4 rows of
# the battle HUD's score announcements and the four text columns their messages (every mode here has the same
# ones).
MODE_SCORE_CELLS = {"OwnScoreSound": "score_own", "OtherScoreSound": "score_other", "VictorySound": "score_victory",
                    "DefeatSound": "score_defeat", "OwnScoreText": "TID_MODE_SCORE_OWN",
                    "OtherScoreText": "TID_MODE_SCORE_OTHER", "VictoryText": "TID_MODE_SCORE_VICTORY",
                    "DefeatText": "TID_MODE_SCORE_DEFEAT"}
table(48, [
    ("duel", {"Index": 0, "Text14": "theme", "BattleMusic": "duel_battle", "OvertimeText": "TID_HUD_OVERTIME", "OvertimeSound": "battle_overtime_voice", "ModeName": "Duel", "Description": "Last one standing wins.", "Text1": export("mode_duel"), "Text2": export("mode_duel"), "Text3": "duel mode", "Ref1": "standard_pairing", "Int1": 0, "Int2": 2, **MODE_SCORE_CELLS,
              "ClipFile": MAIN_CLIP, "ExportName": "mode_duel"}),
    ("team_battle", {"Index": 1, "OvertimeText": "TID_HUD_OVERTIME", "OvertimeSound": "battle_overtime_voice", "ModeName": "Team Battle", "Description": "Hold the gate until the time runs out.", "AltDescription": "Take the gate before the time runs out.", "Text1": export("mode_team"), "Text2": "team", "Text3": "team battle", "Ref1": "standard_pairing", "Int1": 1, "Int2": 1, **MODE_SCORE_CELLS}),
    ("showdown", {"Index": 2, "ModeName": "Showdown", "Description": "Every player for themselves.", "Text1": export("mode_team"), "Text2": "showdown", "Text3": "showdown", "Ref1": "standard_pairing", "Int1": 6, "Int2": 3, **MODE_SCORE_CELLS}),
    ("duo_showdown", {"Index": 3, "ModeName": "Duo Showdown", "Description": "Two by two, the last pair stands.", "Text1": export("mode_team"), "Text2": "duo", "Text3": "duo showdown", "Ref1": "standard_pairing", "Int1": 9, "Int2": 4, **MODE_SCORE_CELLS}),
    ("bounty", {"Index": 4, "OvertimeText": "TID_HUD_OVERTIME", "OvertimeSound": "battle_overtime_voice", "ModeName": "Bounty", "Description": "Collect the most stars.", "AltDescription": "Keep the stars you hold.", "Text1": export("mode_team"), "Text2": "bounty", "Text3": "bounty", "Ref1": "standard_pairing", "Int1": 11, "Int2": 5, **MODE_SCORE_CELLS}),
    ("knockout", {"Index": 5, "Text14": "mode_leading", "Text15": "mode_trailing", "OvertimeText": "TID_HUD_OVERTIME", "OvertimeSound": "battle_overtime_voice", "ModeName": "Knockout", "Description": "Best of three rounds: knock the other team out.", "Text1": export("mode_team"), "Text2": "knockout", "Text3": "knockout", "Ref1": "standard_pairing", "Int1": 20, "Int2": 6, **MODE_SCORE_CELLS}),
    ("duel_rounds", {"Index": 6, "ModeName": "Duel Rounds", "Description": "Five rounds, three characters a side: win the most.", "Text1": export("mode_team"), "Text2": "duel_rounds", "Text3": "duel rounds", "Ref1": "standard_pairing", "Int1": 24, "Int2": 7, **MODE_SCORE_CELLS}),
    # Game mode 28: every player for themselves, a point a kill; the bars mark the players level with you.
    # Int3: the score the HUD's race counts towards.
    ("frenzy", {"Index": 7, "Int3": 15, "ModeName": "Frenzy", "Description": "A point a takedown: the most points wins.", "Text1": export("mode_team"), "Text2": "frenzy", "Text3": "frenzy", "Ref1": "standard_pairing", "Int1": 28, "Int2": 8, **MODE_SCORE_CELLS}),
], extra=[("ExportName", S)])  # the clip a screen shows for the mode (the row's clip file and this export)
table(54, [
    ("standard_pairing", {"Flag1": False, "Table48Rows": ["duel", "team_battle", "showdown", "duo_showdown", "bounty", "knockout", "duel_rounds", "frenzy"],
                          "Table47Rows": ["meadow", "meadow", "meadow", "meadow", "meadow", "meadow", "open_arena", "meadow"],
                          "Texts1": ["meadow_layout", "meadow_layout", "meadow_showdown_layout", "meadow_showdown_layout",
                                     "meadow_layout", "meadow_layout", "open_arena_layout", "meadow_showdown_layout"]}),
    ("night_pairing", {"Flag1": True, "Table48Rows": ["team_battle", "duel", "showdown", "duo_showdown", "bounty"],
                       "Table47Rows": ["meadow_night"] * 5, "Texts1": ["canyon_layout", "canyon_layout", "canyon_showdown_layout",
                                                                            "canyon_showdown_layout", "canyon_layout"]}),
])

# ---- table 49, 51: entries with texts, and their lists ----
# The reminder rows of the local notifications: Int1 delay minutes, Flag1 shown on every build, Flag2
# combinable, Int2 priority, Int3 closeness window minutes, Int4 per-player spread minutes.
text("TID_NOTIFICATION_ACTION", "Play", "Spielen", "Jouer")
# The top-up question (app/CallbackPopup.h): its title, its four messages and its cancel label.
text("TID_TOP_UP_TITLE", "Not enough gems", "Nicht genug Edelsteine", "Pas assez de gemmes")
text("TID_TOP_UP_ITEM", "You need more gems for this item. Top up?",
     "Dir fehlen Edelsteine für diesen Gegenstand. Aufladen?", "Il vous manque des gemmes pour cet objet. Recharger ?")
text("TID_TOP_UP_GEAR", "You need more gems for this gear. Top up?",
     "Dir fehlen Edelsteine für diese Ausrüstung. Aufladen?",
     "Il vous manque des gemmes pour cet équipement. Recharger ?")
text("TID_TOP_UP_PLAIN", "You need more gems. Top up?", "Dir fehlen Edelsteine. Aufladen?",
     "Il vous manque des gemmes. Recharger ?")
text("TID_TOP_UP_UPGRADE", "You need more gems for this upgrade. Top up?",
     "Dir fehlen Edelsteine für diese Verbesserung. Aufladen?",
     "Il vous manque des gemmes pour cette amélioration. Recharger ?")
text("TID_TOP_UP_CANCEL", "Cancel", "Abbrechen", "Annuler")
# The collection screen (app/CollectionScreen.h): its four tabs, the empty choice and the empty list.
text("TID_COLLECTION_TAB_MAIN", "Main", "Haupt", "Principal")
text("TID_COLLECTION_TAB_ENTRY", "Entry", "Eintritt", "Entrée")
text("TID_COLLECTION_TAB_STYLE", "Style", "Stil", "Style")
text("TID_COLLECTION_TAB_TITLE", "Title", "Titel", "Titre")
text("TID_COLLECTION_NONE", "None", "Keine", "Aucun")
# The name entry's choice hint (the choice analytics event's three kinds).
text("TID_ENTRY_CHOICE_FIRST", "Your own name", "Dein eigener Name", "Ton propre nom")
text("TID_ENTRY_CHOICE_SECOND", "A suggested name", "Ein vorgeschlagener Name", "Un nom proposé")
text("TID_ENTRY_CHOICE_OTHER", "Another name", "Ein anderer Name", "Un autre nom")
text("TID_COLLECTION_REFUSED", "The choice could not be made", "Die Wahl ging nicht", "Le choix n'a pas pu être fait")
text("TID_COLLECTION_EMPTY", "Nothing to choose yet", "Noch nichts zur Auswahl", "Rien à choisir pour l'instant")
# The group settings form: its lock notice and the type label's texts.
text("TID_GROUP_FORM_LOCKED", "The group's settings are locked for now.", "Die Einstellungen der Gruppe sind gerade gesperrt.",
     "Les réglages du groupe sont verrouillés pour l'instant.")
text("TID_GROUP_TYPE_OPEN", "Open", "Offen", "Ouvert")
text("TID_GROUP_TYPE_INVITE", "Invite only", "Nur auf Einladung", "Sur invitation")
text("TID_GROUP_TYPE_CLOSED", "Closed", "Geschlossen", "Fermé")
text("TID_GROUP_TYPE_OTHER", "Unknown", "Unbekannt", "Inconnu")
# The count badge of tab buttons.
text("TID_BADGE_TAB_NEW", "New", "Neu", "Nouveau")
text("TID_BADGE_TAB_NOTE", "to see", "anzusehen", "à voir")
# The message-driven popups and widgets (screens/messages): the entry action popup, the model choice card,
# the player action panel, the record list popup, the text entry panel and the player rows.
text("TID_ENTRY_ACTION_TITLE", "<COUNT> per purchase", "<COUNT> pro Kauf", "<COUNT> par achat")
text("TID_ENTRY_ACTION_COUNT", "<COUNT> left", "Noch <COUNT>", "Encore <COUNT>")
text("TID_ENTRY_ACTION_INFO", "Info", "Info", "Infos")
text("TID_ENTRY_ACTION_LOCKED", "Not available now", "Gerade nicht verfügbar", "Indisponible pour l'instant")
text("TID_ENTRY_ACTION_RESULT", "the purchase", "der Kauf", "l'achat")
text("TID_MODEL_CHOICE_RANDOM", "Random", "Zufällig", "Au hasard")
text("TID_PLAYER_ACTION_PANEL_TITLE", "Player", "Spieler", "Joueur")
text("TID_PLAYER_ACTION_PANEL_TEXT", "Take <NAME> along?", "<NAME> mitnehmen?", "Emmener <NAME> ?")
text("TID_PLAYER_ACTION_PANEL_CONFIRM", "Yes", "Ja", "Oui")
text("TID_PLAYER_ACTION_PANEL_CANCEL", "No", "Nein", "Non")
text("TID_RECORD_LIST_OK", "OK", "OK", "OK")
text("TID_TEXT_ENTRY_CONFIRM", "Done", "Fertig", "Terminé")
text("TID_PLAYER_RANK_FIRST", "Top player", "Bester Spieler", "Meilleur joueur")
text("TID_PLAYER_RANK", "Rank <RANK>", "Platz <RANK>", "Rang <RANK>")
text("TID_PLAYER_RANK_ACTION", "View", "Ansehen", "Voir")
text("TID_PLAYER_SUMMARY_FIRST", "<N> wins <REST>", "<N> Siege <REST>", "<N> victoires <REST>")
text("TID_PLAYER_SUMMARY_SECOND", "in <N> games", "in <N> Spielen", "en <N> parties")
text("TID_PLAYER_SUMMARY_VIEW", "Profile", "Profil", "Profil")
text("TID_PLAYER_SUMMARY_INVITE", "Invite", "Einladen", "Inviter")
# The list screen of settings records (kinds 30 to 32): its header, tab row and tabs.
text("TID_RECORD_LIST_MODE", "Mode", "Modus", "Mode")
text("TID_RECORD_LIST_MODE_NOTE", "of this list", "dieser Liste", "de cette liste")
text("TID_RECORD_LIST_TITLE", "Records", "Einträge", "Entrées")
text("TID_RECORD_LIST_NOTE", "Pick a kind below.", "Wähle unten eine Art.", "Choisissez un type ci-dessous.")
text("TID_RECORD_LIST_TABS_TITLE", "Kinds", "Arten", "Types")
text("TID_RECORD_LIST_TABS_NOTE", "One list per kind", "Eine Liste je Art", "Une liste par type")
text("TID_RECORD_LIST_TABS_HINT", "Tap a tab", "Tippe auf einen Reiter", "Touchez un onglet")
text("TID_RECORD_LIST_TAB_1", "First", "Erste", "Premier")
text("TID_RECORD_LIST_TAB_2", "Second", "Zweite", "Deuxième")
text("TID_RECORD_LIST_TAB_3", "Third", "Dritte", "Troisième")
# The requirement box: what is left below the required level, the action offered, the confirmation above it.
text("TID_REQUIREMENT_LEFT", "Only <DIFF> more levels to go!", "Nur noch <DIFF> Stufen!", "Plus que <DIFF> niveaux !")
text("TID_REQUIREMENT_MISSING", "Reach level <LEVEL>: <DIFF> missing", "Erreiche Stufe <LEVEL>: <DIFF> fehlen",
     "Atteignez le niveau <LEVEL> : il en manque <DIFF>")
text("TID_REQUIREMENT_ACTION", "Win battles to level up.", "Gewinne Kämpfe, um aufzusteigen.",
     "Gagnez des combats pour monter de niveau.")
text("TID_REQUIREMENT_BUTTON", "Play", "Spielen", "Jouer")
text("TID_REQUIREMENT_MET", "You can take part!", "Du kannst teilnehmen!", "Vous pouvez participer !")
text("TID_REQUIREMENT_MET_NOTE", "Your level is high enough.", "Deine Stufe ist hoch genug.", "Votre niveau suffit.")
text("TID_REQUIREMENT_LEVEL", "Level <LEVEL> required", "Stufe <LEVEL> nötig", "Niveau <LEVEL> requis")
# The battle's start overlay: the title of each mode card.
text("TID_COUNTDOWN_MODE_TEAM", "Team battle", "Teamkampf", "Combat en équipe")
text("TID_COUNTDOWN_MODE_SOLO", "Every player for themselves", "Jeder für sich", "Chacun pour soi")
text("TID_COUNTDOWN_MODE_DUO", "Pairs", "Paare", "Duos")
text("TID_COUNTDOWN_MODE_BOUNTY", "Hunt for stars", "Jagd auf Sterne", "Chasse aux étoiles")
text("TID_COUNTDOWN_MODE_SHARED", "Hold the zone", "Halte die Zone", "Tenez la zone")
# The battle log: a bot's slot pressed.
text("TID_BATTLE_LOG_BOT", "This player is a bot.", "Dieser Spieler ist ein Bot.", "Ce joueur est un robot.")
# The small panels: the name panel, the guide, the short entry and the full-screen entry.
text("TID_NAME_PANEL_TITLE", "Player", "Spieler", "Joueur")
text("TID_NAME_HIDDEN", "Unnamed player", "Unbenannter Spieler", "Joueur sans nom")
text("TID_GUIDE_TITLE", "Guide", "Anleitung", "Guide")
text("TID_GUIDE_STEP", "%s steps", "%s Schritte", "%s étapes")
text("TID_GUIDE_HINT_MARK", "Drag to aim", "Ziehen zum Zielen", "Glissez pour viser")
text("TID_GUIDE_HINT_MARK_ALTERNATIVE", "Tap to fire", "Tippen zum Feuern", "Touchez pour tirer")
text("TID_SHORT_ENTRY_TITLE", "Choose a name", "Wähle einen Namen", "Choisis un nom")
text("TID_SHORT_ENTRY_CONFIRM", "Confirm", "Bestätigen", "Confirmer")
text("TID_SHORT_ENTRY_CLOSE", "Cancel", "Abbrechen", "Annuler")
text("TID_SHORT_ENTRY_INFO", "Saved names", "Gespeicherte Namen", "Noms enregistrés")
text("TID_SHORT_ENTRY_PLACEHOLDER", "Type a name", "Namen eingeben", "Saisis un nom")
text("TID_ENTRY_PANEL_TITLE", "Your text", "Dein Text", "Ton texte")
text("TID_ENTRY_PANEL_PLACEHOLDER", "Tap to type", "Zum Schreiben tippen", "Touche pour écrire")
text("TID_ENTRY_PANEL_OK", "OK", "OK", "OK")
# The id entry and the code entry (keypad and display).
text("TID_ID_ENTRY_TITLE", "Rename", "Umbenennen", "Renommer")
text("TID_ID_ENTRY_HINT", "Up to 15 characters", "Bis zu 15 Zeichen", "15 caractères au plus")
text("TID_ID_ENTRY_CLOSE", "Cancel", "Abbrechen", "Annuler")
text("TID_CODE_ENTRY_TITLE", "Enter your code", "Code eingeben", "Saisis ton code")
text("TID_CODE_SHOW_TITLE", "Your code", "Dein Code", "Ton code")
text("TID_CODE_SHOW_TEXT", "Pass this code on", "Gib diesen Code weiter", "Transmets ce code")
text("TID_CODE_INSTRUCTION", "Read <LINK_HELP> and <LINK_TERMS> first.", "Lies zuerst <LINK_HELP> und <LINK_TERMS>.",
     "Lis d'abord <LINK_HELP> et <LINK_TERMS>.")
text("TID_CODE_LINK_HELP", "the help", "die Hilfe", "l'aide")
text("TID_CODE_LINK_TERMS", "the terms", "die Bedingungen", "les conditions")
text("TID_CODE_CONFIRM", "Confirm", "Bestätigen", "Confirmer")
text("TID_CODE_LOCKED", "Nothing to confirm here", "Hier gibt es nichts zu bestätigen", "Rien à confirmer ici")
text("TID_CODE_DELETE", "Del", "Entf", "Suppr")
text("TID_CODE_HELP", "?", "?", "?")
text("TID_ENTRY_HELP_TEXT", "Need help? Ask us.", "Brauchst du Hilfe? Frag uns.", "Besoin d'aide ? Demandez-nous.")
# The cost target's progress popup: the row's name, its item class (1 to 6) and the class's sentence.
text("TID_SELECTED_ITEM_TITLE", "<NAME>", "<NAME>", "<NAME>")
text("TID_SELECTED_ITEM_TEXT", "<NAME>: <CLASS>", "<NAME>: <CLASS>", "<NAME> : <CLASS>")
text("TID_SELECTED_ITEM_CLASS", "<CLASS_NAME>, <CLASS_TEXT>", "<CLASS_NAME>, <CLASS_TEXT>", "<CLASS_NAME>, <CLASS_TEXT>")
text("TID_SELECTED_ITEM_SEND", "Remove", "Entfernen", "Retirer")
text("TID_SELECTED_ITEM_CLOSE", "Close", "Schließen", "Fermer")
text("TID_RECORD_ROW_STATUS_ONE", "Single", "Einzeln", "Seul")
text("TID_RECORD_ROW_STATUS_MANY", "<COUNT> in a row", "<COUNT> in Folge", "<COUNT> d'affilée")
text("TID_RECORD_ROW_CAPTION", "Record", "Rekord", "Record")
text("TID_STAT_LEVEL", "Level", "Stufe", "Niveau")
text("TID_STAT_POWER", "Power", "Stärke", "Puissance")
text("TID_STAT_HEALTH", "Health", "Leben", "Vie")
text("TID_STAT_RADIUS", "Radius", "Radius", "Rayon")
text("TID_STAT_SPEED", "Speed", "Tempo", "Vitesse")
text("TID_STAT_WINS", "Wins", "Siege", "Victoires")
text("TID_STAT_LOSSES", "Losses", "Niederlagen", "Défaites")
text("TID_STAT_DRAWS", "Draws", "Unentschieden", "Nuls")
text("TID_STAT_STREAK", "Streak", "Serie", "Série")
text("TID_STAT_BEST", "Best", "Bestwert", "Meilleur")
# The home entry popups: a contents popup's title, button (<COUNT> the entry's value) and lines, and the
# reward popup's marker (<COUNT> the larger count) and status texts.
text("TID_ENTRY_CONTENTS_TITLE", "Contents", "Inhalt", "Contenu")
text("TID_ENTRY_CONTENTS_BUTTON", "Open (<COUNT>)", "Öffnen (<COUNT>)", "Ouvrir (<COUNT>)")
text("TID_ENTRY_CONTENTS_COUNT1", "<COUNT> items", "<COUNT> Gegenstände", "<COUNT> objets")
text("TID_ENTRY_CONTENTS_COUNT2", "<COUNT> coins", "<COUNT> Münzen", "<COUNT> pièces")
text("TID_ENTRY_CONTENTS_COUNT3", "<COUNT> gems", "<COUNT> Edelsteine", "<COUNT> gemmes")
text("TID_ENTRY_CONTENTS_LEVEL", "Needs level <COUNT>", "Benötigt Stufe <COUNT>", "Niveau <COUNT> requis")
text("TID_ENTRY_CONTENTS_COUNT4", "<COUNT> chests", "<COUNT> Truhen", "<COUNT> coffres")
text("TID_ENTRY_REWARD_MARKER", "<COUNT>", "<COUNT>", "<COUNT>")
text("TID_ENTRY_REWARD_REACHED", "Reached", "Erreicht", "Atteint")
text("TID_ENTRY_REWARD_LEFT", "Not yet reached", "Noch nicht erreicht", "Pas encore atteint")
for n, (en, de, fr) in enumerate([("Common", "Gewöhnlich", "Commun"), ("Rare", "Selten", "Rare"),
                                  ("Epic", "Episch", "Épique"), ("Legendary", "Legendär", "Légendaire"),
                                  ("Mythic", "Mythisch", "Mythique"), ("Newly released", "Neu erschienen", "Nouveauté")],
                                 start=1):
    text(f"TID_ITEM_CLASS_{n}", en, de, fr)
    text(f"TID_ITEM_CLASS_TEXT_{n}", f"class {n} of 6", f"Klasse {n} von 6", f"classe {n} sur 6")
table(51, [("list_a", {"Int1": 1, "Texts": ["one", "two"]}), ("list_b", {"Int1": 2, "Texts": ["three"]}),
           ("notify_combined", {"Int2": 1, "Int3": 30,
                                "Texts": [text("TID_NOTIFY_COMBINED", "{value} rewards are waiting for you!",
                                               "{value} Belohnungen warten auf dich!",
                                               "{value} récompenses vous attendent !")]}),
           ("notify_refill", {"Flag2": True, "Int2": 2, "Int3": 30,
                              "Texts": [text("TID_NOTIFY_REFILL", "Your energy is full again: <value>.",
                                             "Deine Energie ist wieder voll: <value>.",
                                             "Votre énergie est de nouveau pleine : <value>.")]}),
           ("notify_daily", {"Flag2": True, "Int2": 3, "Int3": 60,
                             "Texts": [text("TID_NOTIFY_DAILY", "Your daily chest is ready!",
                                            "Deine Tagestruhe ist bereit!", "Votre coffre du jour est prêt !")]}),
           ("notify_return", {"Int2": 1, "Int3": 60, "Int4": 45,
                              "Texts": [text("TID_NOTIFY_RETURN_1", "The arena misses you!",
                                             "Die Arena vermisst dich!", "L'arène vous attend !"),
                                        text("TID_NOTIFY_RETURN_2", "Your team is waiting.",
                                             "Dein Team wartet.", "Votre équipe vous attend."),
                                        text("TID_NOTIFY_RETURN_3", "New battles are ready.",
                                             "Neue Kämpfe warten.", "De nouveaux combats sont prêts.")]}),
           ("notify_welcome", {"Int1": 240, "Flag1": True, "Int3": 30,
                               "Texts": [text("TID_NOTIFY_WELCOME", "Come back and play a battle!",
                                              "Komm zurück und spiel einen Kampf!",
                                              "Revenez jouer un combat !")]}),
           # The single reminders of the home's timed entries 31 and 14, and the rows whose test entries
           # show the names of a mode row (table 48) and a feature row (table 9).
           ("notify_entry_31", {"Int2": 2, "Int3": 30,
                                "Texts": [text("TID_NOTIFY_ENTRY_31", "Your event has ended: come and see!",
                                               "Dein Ereignis ist vorbei: schau vorbei!",
                                               "Votre événement est terminé : venez voir !")]}),
           ("notify_entry_14", {"Int2": 2, "Int3": 30,
                                "Texts": [text("TID_NOTIFY_ENTRY_14", "A new stage is waiting!",
                                               "Eine neue Stufe wartet!", "Une nouvelle étape vous attend !")]}),
           # The reminders of the home entries whose rows are not their game mode's: the group entry (16),
           # the paired event (14) and the duo entry (9).
           ("notify_group_entry", {"Int2": 2, "Int3": 30,
                                   "Texts": [text("TID_NOTIFY_GROUP_ENTRY", "Your group event is open: join in!",
                                                  "Das Gruppenereignis läuft: mach mit!",
                                                  "L'événement de groupe est ouvert : participez !")]}),
           ("notify_paired_a", {"Int2": 2, "Int3": 30,
                                "Texts": [text("TID_NOTIFY_PAIRED_A", "Your event has begun!",
                                               "Dein Ereignis hat begonnen!", "Votre événement a commencé !")]}),
           ("notify_paired_b", {"Int2": 2, "Int3": 30,
                                "Texts": [text("TID_NOTIFY_PAIRED_B", "Your event ends soon!",
                                               "Dein Ereignis endet bald!", "Votre événement se termine bientôt !")]}),
           ("notify_duo_entry", {"Int2": 2, "Int3": 30,
                                 "Texts": [text("TID_NOTIFY_DUO_ENTRY", "<value> is waiting for a pair!",
                                                "<value> wartet auf ein Paar!", "<value> attend un duo !")]}),
           ("notify_mode", {"Int3": 30,
                            "Texts": [text("TID_NOTIFY_MODE", "{value} is open now!", "{value} ist jetzt offen!",
                                           "{value} est ouvert !")]}),
           ("notify_feature", {"Int3": 30,
                               "Texts": [text("TID_NOTIFY_FEATURE", "Try {value} today!", "Probiere heute {value}!",
                                              "Essayez {value} aujourd'hui !")]})])
table(49, [
    ("card_a", {"Id": 1, "Text1": MAIN_CLIP, "Text4": export("card_a"), "Text2": "first", "Texts1": ["a", "b"], "Table51Row1": "list_a", "Item": "bow"}),
    ("card_b", {"Id": 2, "Text1": MAIN_CLIP, "Text4": export("card_b"), "Text2": "second", "Texts1": ["c"], "Table51Row1": "list_b"}),
    # The sample theme of the theme popups (battle_view/theme/ThemeArt.h names the columns): the themed export
    # by the selected game data's name (Texts1 / Texts2 / Texts3), the texts, the step and end keys.
    ("theme_spring", {"Id": 3, "Text1": MAIN_CLIP, "Text4": "theme_spring", "Text2": "spring",
                      "TextKey": "TID_THEME_SPRING", "Text5": "TID_THEME_TEXT_A", "Text6": "TID_THEME_TEXT_B",
                      "Text7": "TID_THEME_TEXT_C", "Text8": "TID_THEME_TEXT_D", "Text9": "TID_THEME_STEP",
                      "Text10": "TID_THEME_DONE", "Text11": "TID_THEME_GOING", "Text12": "theme_end",
                      "Texts1": ["sample", "other"], "Texts2": ["theme_spring", "theme_spring"],
                      "Texts3": ["theme_spring_alt", ""]}),
    # The event of profile entry 20: its title, the template of its info text, its artwork and item.
    ("event_weekly", {"Id": 20, "Text1": MAIN_CLIP, "Text4": "card_a",
                      "Text2": text("TID_EVENT_WEEKLY", "Weekly brawl", "Wochenkampf", "Bagarre hebdo"),
                      "Text3": text("TID_EVENT_WEEKLY_TEXT",
                                    "<event>: <count> wins so far, <hours> hours left. Next: <second>. Prize: <reward>",
                                    "<event>: bisher <count> Siege, noch <hours> Stunden. Danach: <second>. Preis: <reward>",
                                    "<event> : <count> victoires, encore <hours> heures. Ensuite : <second>. Prix : <reward>"),
                      "Texts1": ["a"], "Table51Row1": "list_a", "Item": "bow"}),
], extra=(TEXT_KEY,))

# ---- table 50: ability values ----
table(50, [
    ("stats", {"Text1": "stats", "Int1": 1, "Int5": 5, "TargetName": "arrow", "Table17Name1": "barrel"}),
    ("stats_2", {"Text1": "stats", "Int1": 2, "Int5": 3}),
])

# ---- table 52, 53, 68: clip rows with characters and items ----
# Flag5: the server gate (the row is offered only while the home model lists it with an offset of 0 or
# less); the archer's choice is gated, the plain one is not.
table(52, [
    ("category_archer", {"Character": "archer", "Flag5": True, "Keyword1": "Common", "Keyword2": "Common", "Keyword3": "Small",
                         "Table53Rows": ["main_archer", "entry_plain"], "Sound": "click", "Clip": MAIN_CLIP,
                         "ClipExport": export("category_archer"), "EventId": -1}),
    ("category_plain", {"Keyword1": "None", "Keyword2": "None", "Keyword3": "None", "Clip": MAIN_CLIP,
                        "ClipExport": export("category_plain"), "CharacterNames": "archer|knight", "EventId": -1}),
    # The battle result's slots (kind 0: a character's look, kind 5: its stand): the archer's own look and
    # the generic look and stand (Flag1 and kind flag 1, no character) of every other character. Flag4 marks them excluded,
    # Int1 -1 (no group) keeps them out of the unlock pass and EventId 900 (an event the home never runs)
    # out of the collection; their sound would choose its variant.
    ("result_look_archer", {"Int1": -1, "Character": "archer", "Flag4": True, "Keyword1": "None", "Keyword2": "None",
                            "Keyword3": "None", "Clip": "ui/battle.qc", "ClipExport": "battle_result_slot_look",
                            "EventId": 900}),
    ("result_look", {"Int1": -1, "Flag1": True, "KindFlag": 1, "Flag4": True, "Keyword1": "None", "Keyword2": "None", "Keyword3": "None",
                     "Clip": "ui/battle.qc", "ClipExport": "battle_result_slot_look", "EventId": 900}),
    ("result_stand", {"Int1": -1, "Flag1": True, "KindFlag": 1, "Flag4": True, "Keyword1": "None", "Keyword2": "Silver", "Keyword3": "None",
                      "Clip": "ui/battle.qc", "ClipExport": "battle_result_slot_stand", "EventId": 900}),
], extra=[("CharacterNames", S)])  # the characters a choice row names (HomeLogic.h, rowsFromNameList)
# Table52Rows: the group of table-52 rows a type-20 reward of the row grants (empty: its Table52Row).
table(53, [("main_archer", {"Flag1": True, "Table52Row": "category_archer",
                            "Table52Rows": ["category_archer", "category_plain"]}),
           ("entry_plain", {"Table52Row": "category_plain"})]
      # The battle's emotes and pins (the battle layout's clips): each character's own emote (slot 0, the
      # panel's first default), the defaults of slots 2 to 5 (no character), two emotes a player may choose
      # instead, and the pins (no slot).
      + [("emote_own_" + name, {"Character": name, "EmoteSlot": 0, "ClipFile": "ui/battle.qc",
                                 "ExportName": "battle_emote_own"})
         for name in ("archer", "knight", "mage", "warden", "duelist")]
      + [("emote_" + name, {"EmoteSlot": slot, "EmoteDefault": True, "ClipFile": "ui/battle.qc",
                            "ExportName": "battle_emote_" + name})
         for slot, name in ((2, "happy"), (3, "sad"), (4, "angry"), (5, "thanks"))]
      + [("emote_cheer", {"EmoteSlot": 2, "ClipFile": "ui/battle.qc", "ExportName": "battle_emote_cheer"}),
         ("emote_laugh", {"EmoteSlot": 3, "ClipFile": "ui/battle.qc", "ExportName": "battle_emote_laugh"}),
         ("pin_star", {"EmoteSlot": -1, "ClipFile": "ui/battle.qc", "ExportName": "battle_pin_star"}),
         ("pin_skull", {"EmoteSlot": -1, "ClipFile": "ui/battle.qc", "ExportName": "battle_pin_skull"}),
         # A group that names no single table-52 row: its reward shows the plain clip.
         ("group_unlinked", {"Table52Rows": ["category_plain"]})]
      # The timed reward's clips (a ladder step names its row): the row's name chooses what the clip's two
      # places hold (screens/home/HomeLayoutNames.h, timed_reward); no slot, so no emote.
      + [("timed_reward_" + layout, {"ClipFile": MAIN_CLIP, "ExportName": "timed_reward_clip"})
         for layout in ("linked", "variant", "group", "cards", "plain")])
# ColourRed / ColourGreen / ColourBlue: the palette's colour, given to the effects an activated object plays.
table(68, [("pose_archer", {"Character": "archer", "Int1": 1, "Keyword1": "Front", "ColourRed": 255, "ColourGreen": 128,
                            "ColourBlue": 0}),
           ("pose_knight", {"Character": "knight", "Item": "sword", "Int1": 2, "Keyword1": "Left", "ColourRed": 64,
                            "ColourGreen": 160, "ColourBlue": 255}),
           ("pose_plain", {"Int1": -1, "Keyword1": "Center"})])

# ---- table 56: level rows; table 62: groups of characters; tables 66, 69, 70 ----
table(56, [
    ("level_1", {"Int1": 1, "Table57Rows": ["level_entry_a"], "Characters": ["archer"], "Table53Row": "main_archer"}),
    ("level_2", {"Int1": 2, "Table57Rows": ["level_entry_a", "level_unlock_a", "level_unlock_b"],
                 "Characters": ["archer", "knight"]}),
    ("level_3", {"Int1": 3, "Table57Rows": ["level_entry_b", "level_unlock_c"], "Characters": ["knight"]}),
])
# Int1: the price of the choice in row E.
table(62, [(name, {"Table71Row": "group_open", "Characters": ["archer", "knight"], "Ordinal": i, "Keyword": "Primary",
                   "Int1": 20 * (i + 1)})
           for i, name in enumerate(cached(117, 121))])
# The arena view's part rules of a tile set: North shows the listed parts in turn (Int1: ms each), East
# hides them while the character (Text1) plays, West while it does not, South hides the parts starting
# with them while it plays.
table(66, [("side_north", {"Keyword": "North", "Table47Row": "meadow", "SplitText": "a;b;c", "Int1": 1}),
           ("side_south", {"Keyword": "South", "Table47Row": "meadow", "SplitText": "d", "Int1": 2}),
           ("side_east", {"Keyword": "East", "Table47Row": "meadow", "SplitText": "banner_archer",
                          "Text1": "archer"}),
           ("side_west", {"Keyword": "West", "Table47Row": "meadow", "SplitText": "crowd_knight",
                          "Text1": "knight"})])
table(69, [("codes_a", {"Text1": MAIN_CLIP, "Text2": export("codes_a"), "Codes": ["Attack", "Defense"], "Texts4": ["a", "d"], "Texts5": ["attack", "defense"]}),
           ("codes_b", {"Text1": MAIN_CLIP, "Text2": export("codes_b"), "Codes": ["Speed"], "Texts4": ["s"], "Texts5": ["speed"]}),
           # A reward popup's slot definition: a character in the left slot clip, an item in the right one.
           ("reward_slots_pair", {"Text1": MAIN_CLIP, "Text2": "reward_bundle", "Codes": ["Attack", "Defense"],
                                  "Texts4": ["slot_left", "slot_right"], "Texts5": ["layout_single", "layout_wide"]})])
table(70, [("sides_a", {"Codes": ["Left", "Right"]}), ("sides_b", {"Codes": ["Right", "Left", "Left"]}),
           # A reward popup's option row: its switch (Flag1) shows the featured entry's value as its grade.
           ("reward_options", {"Flag1": True, "Codes": ["Left", "Right"]}),
           # The kind rows of the single-entry offers (home/OfferQueries.h: types 25 and 19, kinds A and B).
           ("offer_kind_pick", {"Codes": ["Left", "Right"]}), ("offer_kind_pick_plus", {"Codes": ["Left", "Right"]}),
           ("offer_kind_token", {"Codes": ["Left", "Right"]}), ("offer_kind_token_plus", {"Codes": ["Left", "Right"]})])

# ---- table 73: level rows with seven slots ----
table(73, [
    ("level_row_1", {"Int1": 1, "Threshold": 0, "Int2": 0}),
    ("level_row_2", {"Int1": 2, "Threshold": 100, "Value1": 50, "Kind1": "Gold", "Value2": 5, "Kind2": "Gems",
                     "Value3": 1, "Kind3": "Tokens", "Value4": 1, "Kind4": "Chest", "Value5": 1,
                     "Kind5": "Character", "Value6": 1, "Kind6": "Item", "Value7": 1, "Kind7": "Boost",
                     "Int2": 1, "NumberText": "2"}),
    ("level_row_3", {"Int1": 3, "Threshold": 250, "Value1": 80, "Kind1": "Gold", "Value2": 8, "Kind2": "Gems",
                     "Value3": 2, "Kind3": "Tokens", "Value4": 1, "Kind4": "Chest", "Value5": 1,
                     "Kind5": "Character", "Value6": 1, "Kind6": "Title", "Value7": 2, "Kind7": "Boost",
                     "Int2": 1, "NumberText": "3"}),
])

# ---- table 74: character cards ----
table(74, [
    ("archer_card", {"Table52Rows": ["category_archer"], "Table28Rows": ["order_archer", "order_knight"],
                     "Table76Rows": ["badge_red", "badge_grey"],
                     "Clip": MAIN_CLIP, "ClipExport": export("card_archer")}),
    ("knight_card", {"Table28Rows": ["order_knight"], "Table76Rows": ["badge_grey"], "Clip": MAIN_CLIP,
                     "ClipExport": export("card_knight")}),
    # The mage's card shares the knight's level reward and picture.
    ("mage_card", {"Table28Rows": ["order_knight"], "Table76Rows": ["badge_grey"], "Clip": MAIN_CLIP,
                   "ClipExport": export("card_knight")}),
])

# ---------------------------------------------------------------------------------------------------
# Writing
# ---------------------------------------------------------------------------------------------------


def data_file(n):
    return os.path.join(CONTENT, "data", f"table{n:02d}.csv")


def write_tables():
    for n in sorted(TABLES):
        extra, rows = TABLES[n]
        columns = [("Name", S)] + schema.columns(n) + extra
        csvfile.write_table(data_file(n), columns, rows)
    missing = [n for n in schema.TABLE_IDS if n not in TABLES]
    if missing:
        raise SystemExit(f"tables without rows: {missing}")


def used_text_keys():
    # Every cell of a row that holds a text key (TextKey, the description columns, ...).
    keys = set()
    for n, (_, rows) in TABLES.items():
        for _, cells in rows:
            for value in cells.values():
                if isinstance(value, str) and value.startswith("TID_"):
                    keys.add(value)
    return keys


# A whole key in quotes; a quoted prefix the code completes at run time ("TID_CLASS_" + a number) ends
# with '_' and is left out.
PROGRAM_KEY = re.compile(r'"(TID_[A-Z0-9_]*[A-Z0-9])"')


def program_text_keys():
    # The keys the program looks up by name: every quoted whole key in the sources.
    keys = set()
    for folder, _, files in os.walk(os.path.join(schema.ROOT, "src")):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    keys.update(PROGRAM_KEY.findall(f.read()))
    return keys


def write_texts():
    for what, keys in (("rows", used_text_keys()), ("the program", program_text_keys())):
        unknown = keys - set(TEXTS)
        if unknown:
            raise SystemExit(f"text keys of {what} without texts: {sorted(unknown)}")
    for key, texts in TEXTS.items():
        if len(texts) != len(LANGUAGES) or not all(texts):
            raise SystemExit(f"text key {key} lacks the text of a language")
    keys = sorted(TEXTS)
    # The common text file: one column per language.
    common = [("Key", S)] + [(lang, S) for lang in LANGUAGES]
    csvfile.write_table(os.path.join(CONTENT, "data", "common_texts.csv"), common,
                        [(k, dict(zip(LANGUAGES, TEXTS[k]))) for k in keys])
    # Each language's own file: the texts that differ by language only there.
    own = {
        "EN": [("TID_WELCOME", "Welcome to the arena!"), ("TID_PLAY", "Play")],
        "DE": [("TID_WELCOME", "Willkommen in der Arena!"), ("TID_PLAY", "Spielen")],
        "FR": [("TID_WELCOME", "Bienvenue dans l'arène !"), ("TID_PLAY", "Jouer")],
    }
    for lang, file_name in (("EN", "en.csv"), ("DE", "de.csv"), ("FR", "fr.csv")):
        csvfile.write_table(os.path.join(CONTENT, "texts", file_name), [("Key", S), ("Text", S)],
                            [(k, {"Text": v}) for k, v in own[lang]])
    # The default text file (the text lookups' fallback): English texts of every key.
    csvfile.write_table(os.path.join(CONTENT, "data", "texts.csv"), [("Key", S), ("Text", S)],
                        [(k, {"Text": TEXTS[k][0]}) for k in keys] + [(k, {"Text": v}) for k, v in own["EN"]])


def write_startup_files():
    # The start-up copy of the language table: the same languages, the columns read before the tables exist.
    columns = [("Name", S), ("TextFile", S), ("Enabled", B), ("EnabledAlt", B), ("FontName", S),
               ("FileFontName", S), ("FontFile", S)]
    _, languages = TABLES[1]
    rows = [(name, {c: cells.get(c) for c, _ in columns[1:] if c in cells}) for name, cells in languages]
    csvfile.write_table(os.path.join(CONTENT, "data", "startup_languages.csv"), columns, rows)
    # The data set's version: a downloaded copy older than this one is not used (src/data/VersionFile.h).
    with open(os.path.join(CONTENT, "data", "version.json"), "w", encoding="utf-8", newline="\n") as f:
        json.dump({"version": "1.0.0"}, f, indent=1)
        f.write("\n")
    csvfile.write_table(os.path.join(CONTENT, "data", "startup_settings.csv"),
                        [("Name", S), ("BoolValue", B), ("IntValue", I), ("TextValue", S)],
                        [("LanguageFeature", {"BoolValue": False}), ("StartupScreenSeconds", {"IntValue": 2}),
                         ("StartupTitle", {"TextValue": "Sample arena"}),
                         # Live tuning: off; the tool on loopback when it is turned on (with --developer).
                         ("LiveTuning", {"IntValue": 0}), ("LiveTuningHost", {"TextValue": ""}),
                         ("LiveTuningPort", {"IntValue": 27300})])


def write_patch():
    # A patch of table 12 (src/data/DataPatch.h): the command column says where each line goes.
    columns = [("PatchCommand", S), ("Name", S)] + schema.columns(12)
    rows = [("replace:cached_059", {"Name": "cached_059", "VolumePercent": 90}),
            ("append", {"Name": "theme_quiet", "VolumePercent": 40, "Loop": True})]
    lines = csvfile.table_lines(columns, [(r[0], r[1]) for r in rows], "table12.patch.csv")
    csvfile.write_lines(os.path.join(CONTENT, "data", "table12.patch.csv"), lines)


# The ranking list's row (app/RankingRowView.h): a 420 x 48 row with a background of three frames (0 the
# local player's row, 1 and 2 alternating), the rank, a hidden top-rank crown, the name, the press area of
# the row's link, the score (centred), the members and their label (group lists), the rank icon (frames
# labelled by table 58's Text1, with its name in "text") and the badge's placeholder. Ids from 300.
RANKING_ROW_EXPORT = "ranking_row"


def ranking_row_clip():
    shapes = [{"id": 300, "rects": [[0, 0, 420, 48, "#f4e8c0ff"]]},
              {"id": 301, "rects": [[0, 0, 420, 48, "#d8dce8ff"]]},
              {"id": 302, "rects": [[0, 0, 420, 48, "#c0c8dcff"]]},
              {"id": 303, "rects": [[4, 4, 40, 44, "#e0b040ff"]]},
              {"id": 304, "rects": [[60, 0, 300, 48, "#00000000"]]},
              {"id": 305, "rects": [[0, 0, 32, 32, "#6080c0ff"]]},
              {"id": 306, "rects": [[0, 0, 32, 32, "#a0a0a0ff"]]}]
    fields = [{"id": 310, "text": ""}, {"id": 311, "text": ""}, {"id": 312, "text": ""},
              {"id": 313, "text": ""}, {"id": 314, "text": ""}, {"id": 315, "text": ""}]
    timelines = [
        {"id": 320, "frames": 3, "frameRate": 24, "children": [{"id": 300}, {"id": 301}, {"id": 302}]},
        {"id": 321, "frames": 2, "frameRate": 24, "labels": ["first", "second"],
         "children": [{"id": 305}, {"id": 315, "name": "text"}]},
        {"id": 322, "frames": 1, "frameRate": 24, "children": [
            {"id": 320, "name": "background"}, {"id": 310, "name": "rank_text"}, {"id": 303, "name": "crown"},
            {"id": 311, "name": "name_text"}, {"id": 304, "name": "link"}, {"id": 312, "name": "score_text"},
            {"id": 313, "name": "members_text"}, {"id": 314, "name": "members_label"},
            {"id": 321, "name": "rank_icon"}, {"id": 306, "name": "badge_slot"}]},
    ]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines,
            "exports": [{"name": RANKING_ROW_EXPORT, "id": 322}]}


# The reward popup's clip (app/RewardViews.h, reward_popup): a featured part holding the featured entry's
# place, the list slots reward_slot_0..3 and the two counter fields, the frame with its two grade clips, the
# title, a badge and the two slot clips of the slot definition reward_slots_pair. Ids from 400 on (the ranking row has 300 on).
def reward_popup_clip():
    def clip(id_, children):
        return {"id": id_, "frames": 1, "frameRate": 24, "children": children}
    slots = [{"id": 400, "name": f"reward_slot_{n}"} for n in range(4)]
    return {
        "shapes": [{"id": 400, "rects": [[0, 0, 128, 128, "#28324aff"]]},
                   {"id": 401, "rects": [[0, 0, 24, 24, "#e0b040ff"]]}],
        "timelines": [clip(410, [{"id": 400}]),                                      # shine
                      clip(411, [{"id": 400}, {"id": 410, "name": "shine"}]),        # featured_item
                      clip(412, [{"id": 411, "name": "featured_item"}] + slots       # featured (the result:
                           + [{"id": 421, "name": "counter"}, {"id": 422, "name": "counter_more"}]),  # its counter)
                      clip(413, [{"id": 400}]),                                      # a grade clip
                      clip(414, [{"id": 413, "name": "grade"}, {"id": 413, "name": "grade_back"}]),  # frame
                      clip(415, [{"id": 400}]),                                      # a slot clip
                      clip(416, [{"id": 412, "name": "featured"}, {"id": 414, "name": "frame"},
                                 {"id": 415, "name": "slot_left"}, {"id": 415, "name": "slot_right"},
                                 {"id": 420, "name": "title"}, {"id": 401, "name": "badge"}])],
        "exports": [{"name": "reward_bundle", "id": 416}],
        "textFields": [{"id": 420, "text": ""}, {"id": 421, "text": ""}, {"id": 422, "text": ""}],
    }
# The reward views' panel clips: the header of a data row's panel (layout 28: a showcase that plays with
# the icon card of the shown row in it, the description and the rarity label) and the panel's two row
# forms (layout 32: an item icon placeholder with the name and a subtitle; layout 33: the icon card with
# the same texts). The icon card is the item icon view's: a single-model part holding the turntable area,
# and the info button. Ids from 900 to 949.
def reward_panel_clips():
    def clip(id_, children, frames=1, labels=None):
        t = {"id": id_, "frames": frames, "frameRate": 24, "children": children}
        if labels:
            t["labels"] = labels
        return t
    rarity_labels = ["rarity_default", "rarity_2", "rarity_3", "rarity_4", "rarity_5"]
    texts = [{"id": 910 + i, "text": ""} for i in range(5)]
    title, description, subtitle, title_alt = ({"id": 910, "name": "title"}, {"id": 911, "name": "description"},
                                               {"id": 912, "name": "subtitle"}, {"id": 913, "name": "title_alt"})
    return {
        "shapes": [{"id": 900, "rects": [[0, 0, 160, 200, "#202a40ff"]]},
                   {"id": 901, "rects": [[0, 0, 40, 40, "#c0a040ff"]]},
                   {"id": 902, "rects": [[0, 0, 80, 80, "#405070ff"]]}],
        "timelines": [clip(920, [{"id": 901}], frames=len(rarity_labels), labels=rarity_labels),   # rarity label
                      clip(922, [{"id": 902, "name": "turntable"}]),                               # single model
                      clip(921, [{"id": 922, "name": "single_model"}, {"id": 901, "name": "info_button"}]),
                      clip(923, [{"id": 921, "name": "showcase_place"}], frames=12),               # showcase
                      clip(930, [{"id": 900}, {"id": 923, "name": "showcase"}, title, description,
                                 {"id": 920, "name": "rarity_label"}]),
                      clip(931, [{"id": 900}, {"id": 901, "name": "item_icon"}, title_alt, subtitle]),
                      clip(932, [{"id": 900}, {"id": 921, "name": "icon_view_place"}, title, title_alt, subtitle])],
        "exports": [{"name": "reward_showcase", "id": 930}, {"name": "reward_row_icon", "id": 931},
                    {"name": "reward_row_model", "id": 932}],
        "textFields": texts,
    }


# The reward group popups (screens/rewards/RewardGridPopup.h, RewardListPopup.h, screens/cards/StripBrowserPopup.h):
# the reward grid (kind 87: background, title, subtitle, close button and the list area's placeholder field)
# with the cell it measures its items by; the reward list (kind 24: its content holder with a hidden part, the
# list placeholder field, the amount box with its heading, caption, amount and icon, two dialog buttons and the
# background); the strip browser (kind 25: the strip's placeholder field, its content part with the button,
# the two top-bar widgets with their buttons) and its reward notice (text in its text part, the picture part
# with the slot's placeholder) over a row holding the marker it must clear. Ids from 1170 to 1239.
def reward_group_popup_clips():
    def clip(id_, children, frames=1):
        return {"id": id_, "frames": frames, "frameRate": 24, "children": children}
    shapes = [{"id": 1170, "rects": [[-300, -240, 300, 240, "#1c2640f0"]]},   # grid / list background
              {"id": 1171, "rects": [[0, 0, 36, 36, "#c04040ff"]]},            # close face
              {"id": 1172, "rects": [[-50, -60, 50, 60, "#304870ff"]]},        # grid cell
              {"id": 1173, "rects": [[0, 0, 120, 40, "#e8a030ff"]]},           # a button face
              {"id": 1174, "rects": [[0, 0, 24, 24, "#e0b040ff"]]},            # the amount icon
              {"id": 1175, "rects": [[-200, -20, 200, 20, "#28324aff"]]},      # the amount box
              {"id": 1176, "rects": [[-512, -40, 512, 40, "#1a2238e0"]]},      # a top bar
              {"id": 1177, "rects": [[-80, -50, 80, 50, "#405070ff"]]},        # the notice's face
              {"id": 1178, "rects": [[-512, -20, 512, 20, "#ffffff20"]]}]      # the notice marker
    fields = [{"id": 1180, "text": ""}, {"id": 1181, "text": ""},
              {"id": 1182, "text": "", "box": [0, 0, 560, 360]},               # the grid's list area
              {"id": 1183, "text": "", "box": [0, 0, 480, 300]},               # the reward list's list area
              {"id": 1184, "text": ""}, {"id": 1185, "text": ""}, {"id": 1186, "text": ""},
              {"id": 1187, "text": "", "box": [0, 0, 1000, 240]},              # the strip's placeholder
              {"id": 1188, "text": ""}]
    button = clip(1190, [{"id": 1173}, {"id": 1184, "name": "label"}])
    close = clip(1191, [{"id": 1171}])
    background = clip(1192, [{"id": 1170}])
    timelines = [button, close, background,
                 clip(1193, [{"id": 1192, "name": "bg"}, {"id": 1180, "name": "title", "x": -200, "y": -230},
                             {"id": 1181, "name": "subtitle", "x": -200, "y": -196},
                             {"id": 1191, "name": "close_btn", "x": 256, "y": -236},
                             {"id": 1182, "name": "list_area", "x": -280, "y": -170}]),
                 clip(1194, [{"id": 1193, "name": "content"}]),
                 clip(1195, [{"id": 1172}]),
                 # The reward list: the content holder (a hidden part), the amount box and the dialog buttons.
                 clip(1196, [{"id": 1174}]),
                 clip(1197, [{"id": 1175}, {"id": 1185, "name": "heading", "x": -190, "y": -18},
                             {"id": 1186, "name": "caption", "x": -190, "y": 2},
                             {"id": 1188, "name": "amount", "x": 40, "y": -10},
                             {"id": 1196, "name": "amount_icon", "x": 10, "y": -12}]),
                 clip(1198, [{"id": 1174, "name": "shine"}, {"id": 1196, "name": "hidden_part"}]),
                 clip(1199, [{"id": 1192, "name": "bg"}, {"id": 1198, "name": "list_content"},
                             {"id": 1180, "name": "title", "x": -200, "y": -230},
                             {"id": 1181, "name": "subtitle", "x": -200, "y": -196},
                             {"id": 1183, "name": "list_area", "x": -240, "y": -170},
                             {"id": 1197, "name": "amount_box", "y": 160},
                             {"id": 1190, "name": "ok_btn", "x": -140, "y": 190},
                             {"id": 1190, "name": "cancel_btn", "x": 20, "y": 190}]),
                 # The strip browser: its strip placeholder, the content part with its button, the top bars.
                 clip(1200, [{"id": 1190, "name": "part_btn"}]),
                 clip(1201, [{"id": 1176}, {"id": 1190, "name": "bar_btn", "x": -60, "y": -20}]),
                 clip(1202, [{"id": 1176}, {"id": 1190, "name": "bar_btn", "x": -60, "y": -20}]),
                 clip(1203, [{"id": 1180, "name": "title", "y": -280}, {"id": 1181, "name": "subtitle", "y": -250},
                             {"id": 1187, "name": "strip_area", "x": -500, "y": -120},
                             {"id": 1200, "name": "content_part"}]),
                 # The reward notice: its text part, picture part (the slot's placeholder and what it hides),
                 # the face the button takes the place of.
                 clip(1204, [{"id": 1184, "name": "text"}]),
                 clip(1205, [{"id": 1174}]),
                 clip(1206, [{"id": 1205, "name": "slot_place"}]),
                 clip(1207, [{"id": 1177}]),
                 clip(1208, [{"id": 1207, "name": "face"}, {"id": 1204, "name": "text_part", "y": 30},
                             {"id": 1206, "name": "picture", "y": -20}]),
                 clip(1209, [{"id": 1178}]),
                 clip(1210, [{"id": 1209, "name": "marker"}])]
    exports = [{"name": "reward_grid_popup", "id": 1194}, {"name": "reward_grid_cell", "id": 1195},
               {"name": "reward_list_popup", "id": 1199}, {"name": "strip_browser_popup", "id": 1203},
               {"name": "strip_browser_bar_right", "id": 1201}, {"name": "strip_browser_bar_left", "id": 1202},
               {"name": "strip_reward_notice", "id": 1208}, {"name": "strip_notice_row", "id": 1210}]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines, "exports": exports}


# The popup of the group's levels (screens/cards/RowValuesPopup.h): its two texts, an unlabelled button, the
# strip's part (the cards' marker, a second marker, the strip's placeholder) and the close button; a card
# of the strip: four connectors (open, passed), the marker (normal, current) with its two texts, its icon
# and its value text on the value's reference, and the step child one card width from the marker. Ids from
# 3800 to 3849.
def row_values_clips():
    def clip(id_, children, frames=1, labels=None):
        t = {"id": id_, "frames": frames, "frameRate": 24, "children": children}
        if labels:
            t["labels"] = labels
        return t
    shapes = [{"id": 3800, "rects": [[-420, -220, 420, 220, "#1c2640f0"]]},   # the popup's background
              {"id": 3801, "rects": [[0, 0, 120, 40, "#e8a030ff"]]},           # a button face
              {"id": 3802, "rects": [[0, -4, 80, 4, "#405070ff"]]},            # a connector
              {"id": 3803, "rects": [[-50, -50, 50, 50, "#304870ff"]]},        # the marker's face
              {"id": 3804, "rects": [[0, 0, 8, 8, "#ffffff40"]]}]              # markers, references, icon
    fields = [{"id": 3810, "text": ""}, {"id": 3811, "text": ""}, {"id": 3812, "text": ""},
              {"id": 3813, "text": "", "box": [0, 0, 800, 200]},               # the strip's placeholder
              {"id": 3814, "text": ""}, {"id": 3815, "text": ""}, {"id": 3816, "text": ""},
              {"id": 3817, "text": ""}]
    button = clip(3820, [{"id": 3801}, {"id": 3812, "name": "label"}])
    strip = clip(3821, [{"id": 3813, "name": "strip_area", "x": -400, "y": -100},
                        {"id": 3804, "name": "cards_marker", "y": -20}, {"id": 3804, "name": "spare_marker", "y": 90}])
    connector = clip(3822, [{"id": 3802}], frames=2)
    icon = clip(3823, [{"id": 3804}, {"id": 3817, "name": "level_text"}], frames=3,
                labels=["no_tier", "tier_1", "tier_2"])
    marker = clip(3824, [{"id": 3803}, {"id": 3814, "name": "marker_text", "y": -40},
                         {"id": 3815, "name": "marker_name", "y": 30}, {"id": 3823, "name": "icon", "y": -10},
                         {"id": 3804, "name": "value_ref", "x": 20, "y": 10},
                         {"id": 3816, "name": "value_text", "x": 10, "y": 10}],
                  frames=2, labels=["normal", "current"])
    timelines = [button, strip, connector, icon, marker,
                 clip(3825, [{"id": 3800}, {"id": 3810, "name": "title", "x": -200, "y": -210},
                             {"id": 3811, "name": "subtitle", "x": -200, "y": -180},
                             {"id": 3820, "name": "info_btn", "x": 280, "y": -210},
                             {"id": 3821, "name": "strip_part"},
                             {"id": 3820, "name": "close_btn", "x": -60, "y": 160}]),
                 clip(3826, [{"id": 3822, "name": "connector_1", "x": 70, "y": -20},
                             {"id": 3822, "name": "connector_2", "x": 70, "y": -10},
                             {"id": 3822, "name": "connector_3", "x": 70, "y": 0},
                             {"id": 3822, "name": "connector_4", "x": 70, "y": 10},
                             {"id": 3824, "name": "marker", "x": 20},
                             {"id": 3804, "name": "step", "x": 180}])]
    exports = [{"name": "row_values_popup", "id": 3825}, {"name": "row_values_card", "id": 3826}]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines, "exports": exports}


# The item list widgets (screens/cards/RowDetailsPopup.h, PlayerActionPopups.h, ListCards.h): the row
# details popup and its item, the item strip popup and its content, the player action popup, the value
# pick page, the two-button widget, the list cards (milestone step, claim state, level marker, the two
# layouts), the link row, the tab strip and its tab, the owned parts widget. Ids from 4100 to 4199.
def item_list_widget_clips():
    def clip(id_, children, frames=1, labels=None):
        timeline = {"id": id_, "frames": frames, "frameRate": 24, "children": children}
        if labels:
            timeline["labels"] = labels
        return timeline
    shapes = [{"id": 4100, "rects": [[-260, -200, 260, 200, "#1c2640f0"]]},   # a popup's background
              {"id": 4101, "rects": [[0, 0, 120, 40, "#e8a030ff"]]},           # a button face
              {"id": 4102, "rects": [[0, 0, 400, 30, "#304870ff"]]},           # an item's face
              {"id": 4103, "rects": [[0, 0, 400, 240, "#00000020"]]},          # a list area
              {"id": 4104, "rects": [[0, 0, 24, 24, "#ffffff40"]]},            # a mark
              {"id": 4105, "rects": [[0, 0, 160, 100, "#2c3654ff"]]},          # a card's face
              {"id": 4106, "rects": [[0, 0, 480, 120, "#00000020"]]}]          # a strip area
    fields = [{"id": 4110 + i, "text": "", "box": [0, 0, 200, 24]} for i in range(4)]
    button = clip(4120, [{"id": 4101}, {"id": 4110, "name": "label"}])
    segment = clip(4121, [{"id": 4104}], frames=2)
    badge = clip(4122, [{"id": 4104}, {"id": 4111, "name": "level_text"}])
    marker = clip(4123, [{"id": 4104}, {"id": 4112, "name": "marker_text", "y": -30},
                         {"id": 4122, "name": "level_badge", "y": 30}], frames=2, labels=["current", "other"])
    selection = clip(4124, [{"id": 4104}], frames=2)
    timelines = [button, segment, badge, marker, selection,
                 # the row details popup and its item
                 clip(4130, [{"id": 4100}, {"id": 4111, "name": "row_title", "x": -200, "y": -190},
                             {"id": 4104, "name": "title_icon", "x": 210, "y": -190},
                             {"id": 4104, "name": "inner_frame", "x": -250, "y": -160},
                             {"id": 4103, "name": "entries_area", "x": -200, "y": -140},
                             {"id": 4112, "name": "empty_text", "x": -100, "y": 0},
                             {"id": 4120, "name": "close_btn", "x": -60, "y": 130}]),
                 clip(4131, [{"id": 4102}, {"id": 4110, "name": "name"}, {"id": 4111, "name": "value", "x": 200}]),
                 # the item strip popup and its content
                 clip(4132, [{"id": 4100}, {"id": 4120, "name": "close_btn", "x": -60, "y": 130}]),
                 clip(4133, [{"id": 4106, "name": "strip_area", "x": -240, "y": -60}]),
                 # the player action popup
                 clip(4134, [{"id": 4100}, {"id": 4111, "name": "title", "x": -200, "y": -190},
                             {"id": 4120, "name": "profile_btn", "x": -200, "y": 0},
                             {"id": 4120, "name": "first_message_btn", "x": -60, "y": 0},
                             {"id": 4120, "name": "second_message_btn", "x": 80, "y": 0},
                             {"id": 4120, "name": "close_btn", "x": -60, "y": 130}]),
                 # the value pick page and the two-button widget
                 clip(4135, [{"id": 4103}] + [{"id": 4120, "name": f"value_btn_{i}", "x": 10 + 130 * i, "y": 100}
                                             for i in range(3)]),
                 clip(4136, [{"id": 4120, "name": "first_btn"}, {"id": 4120, "name": "second_btn", "x": 140}]),
                 # the milestone step card
                 clip(4137, [{"id": 4105}, {"id": 4124, "name": "reward_place", "x": 60, "y": 10},
                             {"id": 4104, "name": "step_reached", "x": 4, "y": 4},
                             {"id": 4104, "name": "step_later", "x": 30, "y": 4},
                             {"id": 4104, "name": "step_next", "x": 56, "y": 4},
                             {"id": 4104, "name": "step_reached_glow", "x": 82, "y": 4},
                             {"id": 4110, "name": "step_title", "x": 4, "y": 40},
                             {"id": 4111, "name": "step_required", "x": 4, "y": 70}]),
                 # the claim state card
                 clip(4138, [{"id": 4105}, {"id": 4120, "name": "claim_btn", "x": 20, "y": 50}]),
                 # the level marker card
                 clip(4139, [{"id": 4105}] + [{"id": 4121, "name": f"segment_{i + 1}", "x": 30 * i, "y": 80}
                                             for i in range(4)]
                      + [{"id": 4123, "name": "marker", "x": 40, "y": 40},
                         {"id": 4104, "name": "end_marker", "x": 160, "y": 40}]),
                 # the two layouts
                 clip(4140, [{"id": 4105}, {"id": 4124, "name": "layout_mark"}]),
                 clip(4141, [{"id": 4102}, {"id": 4124, "name": "layout_mark"}]),
                 # the link row's clip, the tab strip, its tab, the owned parts widget
                 clip(4142, [{"id": 4102}, {"id": 4120, "name": "link_btn", "x": 260}]),
                 clip(4143, [{"id": 4106}]),
                 clip(4144, [{"id": 4101}, {"id": 4124, "name": "selection"}, {"id": 4110, "name": "label"}]),
                 clip(4145, [{"id": 4105}])]
    exports = [{"name": "row_details_popup", "id": 4130}, {"name": "row_details_item", "id": 4131},
               {"name": "item_strip_popup", "id": 4132}, {"name": "item_strip_content", "id": 4133},
               {"name": "player_action_popup", "id": 4134}, {"name": "value_pick_page", "id": 4135},
               {"name": "dialog_buttons", "id": 4136}, {"name": "milestone_step_card", "id": 4137},
               {"name": "claim_state_card", "id": 4138}, {"name": "level_marker_card", "id": 4139},
               {"name": "two_layout_card_a", "id": 4140}, {"name": "two_layout_card_b", "id": 4141},
               {"name": "link_row", "id": 4142}, {"name": "tab_strip", "id": 4143}, {"name": "tab_item", "id": 4144},
               {"name": "owned_parts_widget", "id": 4145}]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines, "exports": exports}


# The group's level track (screens/cards/Table64TrackPopup.h, kind 120): its two texts, an unlabelled
# button, the list part (the first row's marker, a second marker, the strip's placeholder) and the close
# button; its cards are the level strip's (row_values_card). Ids from 4450 to 4469.
def level_track_clips():
    def clip(id_, children):
        return {"id": id_, "frames": 1, "frameRate": 24, "children": children}
    shapes = [{"id": 4450, "rects": [[-420, -220, 420, 220, "#1c2640f0"]]},   # the popup's background
              {"id": 4451, "rects": [[0, 0, 120, 40, "#e8a030ff"]]},           # a button face
              {"id": 4452, "rects": [[0, 0, 8, 8, "#ffffff40"]]}]              # the markers
    fields = [{"id": 4455, "text": ""}, {"id": 4456, "text": ""}, {"id": 4457, "text": ""},
              {"id": 4458, "text": "", "box": [0, 0, 800, 200]}]               # the strip's placeholder
    button = clip(4460, [{"id": 4451}, {"id": 4457, "name": "label"}])
    part = clip(4461, [{"id": 4458, "name": "track_area", "x": -400, "y": -100},
                       {"id": 4452, "name": "row_marker", "y": 60}, {"id": 4452, "name": "spare_marker", "y": 90}])
    popup = clip(4462, [{"id": 4450}, {"id": 4455, "name": "title", "x": -200, "y": -210},
                        {"id": 4456, "name": "subtitle", "x": -200, "y": -180},
                        {"id": 4460, "name": "info_btn", "x": 280, "y": -210},
                        {"id": 4461, "name": "track_part"},
                        {"id": 4460, "name": "close_btn", "x": -60, "y": 160}])
    return {"shapes": shapes, "textFields": fields, "timelines": [button, part, popup],
            "exports": [{"name": "table64_track_popup", "id": 4462}]}


# The shop's end card (screens/cards/SmallCardButtons.h): its face, the header with its text and the
# description naming the item an account link grants. Ids from 4470 to 4489.
def small_card_button_clips():
    shapes = [{"id": 4470, "rects": [[0, 0, 220, 300, "#2a3a60ff"]]},          # the card's face
              {"id": 4471, "rects": [[0, 0, 220, 40, "#e8a030ff"]]}]           # the header's face
    fields = [{"id": 4475, "text": ""}, {"id": 4476, "text": "", "box": [0, 0, 200, 200]}]
    header = {"id": 4480, "frames": 1, "frameRate": 24,
              "children": [{"id": 4471}, {"id": 4475, "name": "header_text", "x": 10, "y": 8}]}
    card = {"id": 4481, "frames": 1, "frameRate": 24,
            "children": [{"id": 4470}, {"id": 4480, "name": "header"},
                         {"id": 4476, "name": "description", "x": 10, "y": 60}]}
    return {"shapes": shapes, "textFields": fields, "timelines": [header, card],
            "exports": [{"name": "end_card", "id": 4481}]}


# The button of one group (screens/cards/SmallCardButtons.h, GroupEntryButton): its face and its two-frame
# join-request badge. Ids from 4730 to 4739.
def group_entry_button_clips():
    shapes = [{"id": 4730, "rects": [[0, 0, 300, 60, "#2a3a60ff"]]},           # the button's face
              {"id": 4731, "rects": [[0, 0, 16, 16, "#e84030ff"]]}]            # the badge's dot
    badge = {"id": 4735, "frames": 2, "frameRate": 24, "labels": ["off", "on"], "children": [{"id": 4731}]}
    button = {"id": 4736, "frames": 1, "frameRate": 24,
              "children": [{"id": 4730}, {"id": 4735, "name": "badge", "x": 280, "y": 4}]}
    return {"shapes": shapes, "textFields": [], "timelines": [badge, button],
            "exports": [{"name": "group_entry_button", "id": 4736}]}


# The small popups of the item list screens (screens/cards/SmallPopups.h, Table14PickerPopup.h,
# ListPopup30.h): the notice popup (title, body, its button), the confirmation about a listed player (title,
# text, three buttons and the four optional extras), the table-14 picker, the list popup of kind 30 and
# the player list popup (PlayerListPopup.h).
# Ids from 3850 to 3879.
def small_popup_clips():
    def clip(id_, children):
        return {"id": id_, "frames": 1, "frameRate": 24, "children": children}
    shapes = [{"id": 3850, "rects": [[-260, -160, 260, 160, "#1c2640f0"]]},   # the popups' background
              {"id": 3851, "rects": [[0, 0, 120, 40, "#e8a030ff"]]},           # a button face
              {"id": 3852, "rects": [[0, 0, 24, 24, "#ffffff40"]]}]            # an extra
    fields = [{"id": 3855 + i, "text": ""} for i in range(5)]
    button = clip(3860, [{"id": 3851}, {"id": 3855, "name": "label"}])
    extra = clip(3861, [{"id": 3852}])
    timelines = [button, extra,
                 clip(3862, [{"id": 3850}, {"id": 3856, "name": "title", "x": -200, "y": -150},
                             {"id": 3857, "name": "body", "x": -200, "y": -60},
                             {"id": 3860, "name": "ok_btn", "x": -60, "y": 100}]),
                 clip(3863, [{"id": 3850}, {"id": 3856, "name": "title", "x": -200, "y": -150},
                             {"id": 3858, "name": "text", "x": -200, "y": -60},
                             {"id": 3860, "name": "yes_btn", "x": -200, "y": 100},
                             {"id": 3860, "name": "no_btn", "x": -60, "y": 100},
                             {"id": 3860, "name": "later_btn", "x": 80, "y": 100}]
                 + [{"id": 3861, "name": name, "x": 200, "y": -150 + 30 * i}
                    for i, name in enumerate(["extra_icon", "extra_info", "extra_badge", "extra_frame"])])]
    # The table-14 picker (its list area and background, its label and close button), its header card (two
    # frames) and the list popup of kind 30 (its list area and close button).
    shapes.append({"id": 3853, "rects": [[-240, -20, 240, 20, "#304870ff"]]})
    fields.append({"id": 3864, "text": "", "box": [0, 0, 480, 400]})
    timelines += [clip(3865, [{"id": 4490, "name": "list_bg"}, {"id": 4491, "name": "list_area", "x": -340, "y": 40},
                              {"id": 3856, "name": "label", "x": -200, "y": 10},
                              {"id": 3860, "name": "close_btn", "x": 120, "y": 460}]),
                  {"id": 3866, "frames": 2, "frameRate": 24,
                   "children": [{"id": 3853}, {"id": 3858, "name": "label", "x": -200, "y": -10}]},
                  clip(3867, [{"id": 3850}, {"id": 3864, "name": "list_area", "x": -240, "y": -140},
                              {"id": 3860, "name": "close_btn", "x": 120, "y": 110}]),
                  # The player list popup: its background, title, list area and empty-list text.
                  clip(3868, [{"id": 3853, "name": "list_bg"}, {"id": 3856, "name": "title", "x": -200, "y": -250},
                              {"id": 3864, "name": "list_area", "x": -240, "y": -200},
                              {"id": 3857, "name": "empty_text", "x": -100, "y": -20}])]
    exports = [{"name": "notice_popup", "id": 3862}, {"name": "entry_confirm_popup", "id": 3863},
               {"name": "table14_picker_popup", "id": 3865}, {"name": "table14_picker_header", "id": 3866},
               {"name": "list_popup_30", "id": 3867}, {"name": "player_list_popup", "id": 3868}]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines, "exports": exports}


# The table-14 picker's list area and its background (small_popup_clips places them): wide enough for its
# three columns of table-14 cards (200 wide, 8 apart) with a margin on each side. Ids from 4490 to 4499.
def table14_picker_area_clips():
    shapes = [{"id": 4490, "rects": [[-340, -20, 340, 20, "#304870ff"]]}]
    fields = [{"id": 4491, "text": "", "box": [0, 0, 680, 400]}]
    return {"shapes": shapes, "textFields": fields, "timelines": [], "exports": []}


# The item-pool popup (screens/cards/ItemPoolPopup.h): its frame content with the title, the selected
# item's name and the close button. Ids from 4740 to 4759.
def item_pool_popup_clips():
    def clip(id_, children):
        return {"id": id_, "frames": 1, "frameRate": 24, "children": children}
    shapes = [{"id": 4740, "rects": [[-260, -180, 260, 180, "#1c2a40f0"]]},   # the frame
              {"id": 4741, "rects": [[0, 0, 120, 40, "#e8a030ff"]]}]          # the close button's face
    fields = [{"id": 4745, "text": "", "box": [0, 0, 400, 40]},               # the title
              {"id": 4746, "text": "", "box": [0, 0, 400, 40]},               # the selected item's name
              {"id": 4747, "text": ""}]                                       # the close button's label
    close = clip(4750, [{"id": 4741}, {"id": 4747, "name": "label"}])
    content = clip(4751, [{"id": 4740}, {"id": 4745, "name": "title", "x": -200, "y": -170},
                          {"id": 4746, "name": "item_name", "x": -200, "y": -20},
                          {"id": 4750, "name": "close_btn", "x": 120, "y": -175}])
    timelines = [close, content, clip(4752, [{"id": 4751, "name": "content"}])]
    exports = [{"name": "item_pool_popup", "id": 4752}]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines, "exports": exports}


# The message-driven popups and their widgets (screens/messages): the group event popup, the entry list
# popup (its list, hint and three buttons), the player action panel, the record list popup, the entry
# action popup, the player rows, the model choice cards and the text entry panel. Ids from 4780 to 4819.
def message_popup_clips():
    def clip(id_, children, frames=1, labels=None):
        out = {"id": id_, "frames": frames, "frameRate": 24, "children": children}
        if labels:
            out["labels"] = labels
        return out
    shapes = [{"id": 4780, "rects": [[-300, -220, 300, 220, "#1c2a40f0"]]},   # a popup's frame
              {"id": 4781, "rects": [[0, 0, 120, 40, "#3a70b0ff"]]},           # a button's face
              {"id": 4782, "rects": [[0, 0, 24, 24, "#ffffff40"]]},            # a marker, an extra, a place
              {"id": 4783, "rects": [[0, 0, 540, 280, "#101828ff"]]}]          # a list's background
    fields = [{"id": 4784, "text": ""},                                       # a button's label
              {"id": 4785, "text": "", "box": [0, 0, 400, 40]},               # a line of text
              {"id": 4786, "text": "", "box": [0, 0, 540, 280]}]              # a block of text
    button = clip(4787, [{"id": 4781}, {"id": 4784, "name": "label"}])
    small = clip(4788, [{"id": 4782}])
    state = clip(4789, [{"id": 4782}], frames=2, labels=["on", "off"])
    group_event = clip(4790, [{"id": 4780}, {"id": 4785, "name": "title", "x": -200, "y": -210},
                              {"id": 4786, "name": "text", "x": -270, "y": -150},
                              {"id": 4787, "name": "close_btn", "x": 160, "y": -215}])
    entry_buttons = clip(4792, [{"id": 4787, "name": "plain_btn", "x": 0, "y": 0},
                                {"id": 4787, "name": "sort_btn", "x": 140, "y": 0},
                                {"id": 4787, "name": "pick_btn", "x": 280, "y": 0}])
    entry_list = clip(4793, [{"id": 4780}, {"id": 4785, "name": "title", "x": -200, "y": -210},
                             {"id": 4787, "name": "close_btn", "x": 160, "y": -215},
                             {"id": 4788, "name": "list_bg", "x": -270, "y": -160},
                             {"id": 4786, "name": "list_text", "x": -270, "y": -160},
                             {"id": 4785, "name": "hint", "x": -270, "y": 130},
                             {"id": 4792, "name": "buttons", "x": -270, "y": 170}])
    player_action = clip(4795, [{"id": 4780}, {"id": 4785, "name": "title", "x": -200, "y": -210},
                                {"id": 4786, "name": "text", "x": -270, "y": -150},
                                {"id": 4787, "name": "confirm_btn", "x": -160, "y": 160},
                                {"id": 4787, "name": "cancel_btn", "x": 40, "y": 160}]
                           + [{"id": 4788, "name": name, "x": 240, "y": -200 + 30 * i}
                              for i, name in enumerate(["extra_icon", "extra_info", "extra_badge"])])
    record_list = clip(4796, [{"id": 4780}, {"id": 4785, "name": "title", "x": -200, "y": -210},
                              {"id": 4786, "name": "list_text", "x": -270, "y": -160},
                              {"id": 4787, "name": "close_btn", "x": 160, "y": -215},
                              {"id": 4787, "name": "ok_btn", "x": -60, "y": 160}])
    entry_action = clip(4798, [{"id": 4780}, {"id": 4785, "name": "title", "x": -200, "y": -210},
                               {"id": 4785, "name": "level_text", "x": -270, "y": -160},
                               {"id": 4785, "name": "count_text", "x": -270, "y": -120},
                               {"id": 4785, "name": "time_text", "x": -270, "y": -80},
                               {"id": 4786, "name": "items_text", "x": -270, "y": -40},
                               {"id": 4789, "name": "status", "x": 240, "y": -160},
                               {"id": 4787, "name": "info_btn", "x": -200, "y": 160},
                               {"id": 4787, "name": "action_btn", "x": 60, "y": 160},
                               {"id": 4787, "name": "close_btn", "x": 160, "y": -215}])
    rank_row = clip(4800, [{"id": 4788, "name": "card_place", "x": 0, "y": 0},
                           {"id": 4785, "name": "rank_text", "x": 40, "y": 0},
                           {"id": 4787, "name": "action_btn", "x": 440, "y": 0}])
    summary_row = clip(4801, [{"id": 4788, "name": "card_place", "x": 0, "y": 0},
                              {"id": 4785, "name": "summary_text", "x": 40, "y": 0},
                              {"id": 4787, "name": "first_btn", "x": 440, "y": 0},
                              {"id": 4787, "name": "second_btn", "x": 580, "y": 0}])
    special_card = clip(4802, [{"id": 4781}, {"id": 4789, "name": "state"}, {"id": 4785, "name": "text", "y": 44}])
    model_card = clip(4803, [{"id": 4781}, {"id": 4789, "name": "state"}, {"id": 4788, "name": "marker", "x": 96}])
    text_entry = clip(4804, [{"id": 4780}, {"id": 4785, "name": "title", "x": -200, "y": -210},
                             {"id": 4785, "name": "text", "x": -200, "y": -150},
                             {"id": 4785, "name": "entry_field", "x": -200, "y": -90},
                             {"id": 4787, "name": "confirm_btn", "x": -160, "y": 160},
                             {"id": 4787, "name": "extra_btn", "x": 40, "y": 160},
                             {"id": 4788, "name": "entry_hint", "x": 220, "y": -90}])
    timelines = [button, small, state, group_event, clip(4791, [{"id": 4790, "name": "content"}]),
                 entry_buttons, entry_list, clip(4794, [{"id": 4793, "name": "content"}]), player_action,
                 record_list, clip(4797, [{"id": 4796, "name": "content"}]), entry_action,
                 clip(4799, [{"id": 4798, "name": "content"}]), rank_row, summary_row, special_card, model_card,
                 text_entry]
    exports = [{"name": "group_event_popup", "id": 4791}, {"name": "entry_list_popup", "id": 4794},
               {"name": "player_action_panel", "id": 4795}, {"name": "record_list_popup", "id": 4797},
               {"name": "entry_action_popup", "id": 4799}, {"name": "player_rank_row", "id": 4800},
               {"name": "player_summary_row", "id": 4801}, {"name": "model_choice_special", "id": 4802},
               {"name": "model_choice_card", "id": 4803}, {"name": "text_entry_panel", "id": 4804}]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines, "exports": exports}


# The player card the player rows place at their card place (screens/messages/PlayerRows.h): its face as
# a button, the player's name and score. Ids from 4805 to 4809 (the message popups' range).
def player_card_clips():
    shapes = [{"id": 4805, "rects": [[0, 0, 36, 36, "#5080c0ff"]]}]            # the card's face
    fields = [{"id": 4806, "text": "", "box": [0, 0, 200, 20]},                # the name
              {"id": 4807, "text": "", "box": [0, 0, 200, 16]}]                # the score
    face = {"id": 4808, "frames": 1, "frameRate": 24, "children": [{"id": 4805}]}
    card = {"id": 4809, "frames": 1, "frameRate": 24,
            "children": [{"id": 4808, "name": "card_btn"}, {"id": 4806, "name": "name_text", "x": 40, "y": -20},
                         {"id": 4807, "name": "score_text", "x": 40, "y": 4}]}
    return {"shapes": shapes, "textFields": fields, "timelines": [face, card],
            "exports": [{"name": "player_card", "id": 4809}]}


# The table-1 list panel (screens/cards/Table1ListPanel.h): its frame content (title, close button), the
# list area and background, one row button per row of data table 1 (a face with its label) and the first
# and third dialog buttons. Ids from 3950 to 3969.
def table1_list_clips():
    def clip(id_, children):
        return {"id": id_, "frames": 1, "frameRate": 24, "children": children}
    shapes = [{"id": 3950, "rects": [[-300, -220, 300, 220, "#1c2a40f0"]]},   # the frame
              {"id": 3951, "rects": [[-260, -170, 260, 130, "#101828ff"]]},   # the list background
              {"id": 3952, "rects": [[-120, -18, 120, 18, "#3a5a90ff"]]},     # a row button's face
              {"id": 3953, "rects": [[0, 0, 120, 40, "#e8a030ff"]]}]          # a dialog button's face
    fields = [{"id": 3955, "text": ""}, {"id": 3956, "text": "", "box": [0, 0, 520, 300]},
              {"id": 3957, "text": "", "box": [-110, -12, 110, 12]}, {"id": 3958, "text": ""}]
    dialog = clip(3960, [{"id": 3953}, {"id": 3958, "name": "label"}])
    content = clip(3961, [{"id": 3950}, {"id": 3955, "name": "title", "x": -260, "y": -210},
                          {"id": 3960, "name": "close_btn", "x": 160, "y": -215}])
    timelines = [dialog, content,
                 clip(3962, [{"id": 3961, "name": "content"}, {"id": 3951, "name": "list_bg"},
                             {"id": 3956, "name": "list_area", "x": -260, "y": -170},
                             {"id": 3960, "name": "dialog_btn_1", "x": -200, "y": 150},
                             {"id": 3960, "name": "dialog_btn_3", "x": 80, "y": 150}]),
                 clip(3963, [{"id": 3952}, {"id": 3957, "name": "label"}])]
    exports = [{"name": "table1_list_panel", "id": 3962}, {"name": "table1_list_row", "id": 3963}]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines, "exports": exports}


# The player menus and the account pages (screens/home/PlayerActionConfirm.h, screens/cards/AccountSections.h):
# the question before an action on another player (title, text, confirm and cancel buttons, three extras
# it hides), the expandable text box's two variants (box, text, marker) and the code section (its two
# buttons, the code, its title and the two texts it switches). Ids from 4400 to 4429.
def player_menu_clips():
    def clip(id_, children):
        return {"id": id_, "frames": 1, "frameRate": 24, "children": children}
    shapes = [{"id": 4400, "rects": [[-260, -160, 260, 160, "#20304cf0"]]},   # the question's background
              {"id": 4401, "rects": [[0, 0, 120, 40, "#40a060ff"]]},           # a button face
              {"id": 4402, "rects": [[0, 0, 24, 24, "#ffffff40"]]},            # an extra, the marker
              {"id": 4403, "rects": [[0, 0, 400, 160, "#303850ff"]]}]          # the text box
    fields = [{"id": 4405, "text": ""}, {"id": 4406, "text": "", "box": [0, 0, 380, 40]},
              {"id": 4407, "text": "", "box": [0, 0, 380, 100]}, {"id": 4408, "text": "", "box": [0, 0, 300, 30]}]
    button = clip(4410, [{"id": 4401}, {"id": 4405, "name": "label"}])
    extra = clip(4411, [{"id": 4402}])
    box = clip(4412, [{"id": 4403}])
    timelines = [button, extra, box,
                 clip(4413, [{"id": 4400}, {"id": 4406, "name": "title", "x": -200, "y": -150},
                             {"id": 4407, "name": "text", "x": -200, "y": -90},
                             {"id": 4410, "name": "confirm_btn", "x": -160, "y": 100},
                             {"id": 4410, "name": "cancel_btn", "x": 40, "y": 100}]
                 + [{"id": 4411, "name": name, "x": 200, "y": -150 + 30 * i}
                    for i, name in enumerate(["extra_icon", "extra_info", "extra_badge"])]),
                 clip(4414, [{"id": 4412, "name": "box"}, {"id": 4407, "name": "text", "x": 10, "y": 10},
                             {"id": 4411, "name": "marker", "x": 360, "y": 130}]),
                 clip(4415, [{"id": 4412, "name": "box"}, {"id": 4406, "name": "text", "x": 10, "y": 10},
                             {"id": 4411, "name": "marker", "x": 360, "y": 130}]),
                 clip(4416, [{"id": 4403}, {"id": 4406, "name": "code_title", "x": 10, "y": 5},
                             {"id": 4408, "name": "code_text", "x": 10, "y": 50},
                             {"id": 4408, "name": "code_label", "x": 10, "y": 90},
                             {"id": 4408, "name": "code_hint", "x": 10, "y": 90},
                             {"id": 4410, "name": "enter_btn", "x": 40, "y": 120},
                             {"id": 4410, "name": "clear_btn", "x": 220, "y": 120}])]
    # The account screen (screens/cards/AccountScreen.h): its list placeholder, the stretched background,
    # a hidden art child, the account button pair, the option and extra buttons, its texts, the name label
    # and entry field and the tag; one layout under the three exports.
    shapes.append({"id": 4404, "rects": [[0, 0, 1024, 576, "#182030ff"]]})
    fields += [{"id": 4409, "text": "", "box": [0, 0, 600, 300]}, {"id": 4417, "text": "", "box": [0, 0, 280, 36]}]
    timelines.append(clip(4418, [{"id": 4404, "name": "background"}, {"id": 4402, "name": "hidden_art", "x": 20, "y": 20},
                                 {"id": 4409, "name": "list_area", "x": 40, "y": 200},
                                 {"id": 4406, "name": "title", "x": 40, "y": 20},
                                 {"id": 4406, "name": "subtitle", "x": 40, "y": 60},
                                 {"id": 4410, "name": "account_btn_a", "x": 700, "y": 40},
                                 {"id": 4410, "name": "account_btn_b", "x": 860, "y": 40},
                                 {"id": 4410, "name": "option_btn", "x": 700, "y": 100},
                                 {"id": 4417, "name": "name_label", "x": 40, "y": 110},
                                 {"id": 4417, "name": "name_entry", "x": 40, "y": 110},
                                 {"id": 4410, "name": "extra_btn", "x": 860, "y": 100},
                                 {"id": 4408, "name": "info_a", "x": 700, "y": 200},
                                 {"id": 4408, "name": "info_b", "x": 700, "y": 240},
                                 {"id": 4417, "name": "tag_text", "x": 40, "y": 150}]))
    exports = [{"name": "player_action_confirm", "id": 4413}, {"name": "expandable_text_box", "id": 4414},
               {"name": "expandable_text_box_short", "id": 4415}, {"name": "code_section", "id": 4416},
               {"name": "account_screen", "id": 4418}, {"name": "account_screen_bridge", "id": 4418},
               {"name": "account_screen_platform", "id": 4418}]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines, "exports": exports}

# The theme popups' clips (battle_view/theme/): the track popup (title, art with two shifted parts, the
# countdown, hidden helpers, the track's list area), a track step (bar, anchor, progress text; labels by state), the end clip
# (bar, themed placeholder, text, done mark), the bottom panel (labels claimed / full / open, its button,
# the pip group with its flash, four button pips and three panel pips), the reward popup (title, text, two
# buttons, themed placeholder, the preview's anchor), the track art and the sample theme's two exports.
# Ids from 500 to 549.
def theme_clips():
    def clip(id_, children, frames=1, labels=None):
        t = {"id": id_, "frames": frames, "frameRate": 24, "children": children}
        if labels:
            t["labels"] = labels
        return t
    shapes = [{"id": 500, "rects": [[-512, 0, 512, 576, "#1a2238e0"]]},
              {"id": 501, "rects": [[0, 0, 160, 24, "#e0b040ff"]]},
              {"id": 502, "rects": [[0, 0, 100, 50, "#6080c0ff"]]},
              {"id": 503, "rects": [[0, 0, 50, 50, "#f4f0e0ff"]]},
              {"id": 504, "rects": [[0, 0, 200, 60, "#303a50ff"]]},
              {"id": 505, "rects": [[0, 0, 20, 20, "#c0c8dcff"]]},
              {"id": 506, "rects": [[-240, -160, 240, 160, "#283048ff"]]},
              {"id": 507, "rects": [[0, 0, 1024, 120, "#0b1020ff"]]}]
    fields = [{"id": 510 + i, "text": ""} for i in range(8)] + [{"id": 518, "text": "", "box": (0, 0, 1024, 576)}]
    pip = 523
    timelines = [
        clip(520, [{"id": 503}, {"id": 505, "name": "art_left"}, {"id": 505, "name": "art_right", "x": 30}],
             frames=2, labels=["plain", "spring"]),                                                # theme_art
        clip(521, [{"id": 511, "name": "countdown_text"}]),                                         # countdown
        clip(522, [{"id": 501, "name": "bar"}, {"id": 505, "name": "anchor", "y": 40},
                   {"id": 512, "name": "step_text", "y": -20}],
             frames=3, labels=["current", "locked", "done"]),                                       # theme_step
        clip(pip, [{"id": 505}, {"id": 505, "name": "fill"}], frames=2, labels=["off", "on"]),     # a pip
        clip(524, [{"id": 505}]),                                                                  # flash
        clip(525, [{"id": 504}, {"id": 513, "name": "label"}]),                                    # button face
        clip(526, [{"id": 524, "name": "flash"}, {"id": 514, "name": "pip_text"}, {"id": 515, "name": "pip_number"},
                   {"id": 505, "name": "pip_left"}, {"id": 505, "name": "pip_right"}]
             + [{"id": pip, "name": f"panel_pip_{i}", "x": 24 * i} for i in range(1, 4)],
             frames=2, labels=["count", "buy"]),                                                   # pips
        clip(527, [{"id": 507}, {"id": 525, "name": "button", "x": 400, "y": 30}, {"id": 526, "name": "pips", "x": 700, "y": 40}]
             + [{"id": pip, "name": f"pip_{i}", "x": 600 + 24 * i, "y": 10} for i in range(1, 5)]
             + [{"id": 505, "name": "state"}],
             frames=3, labels=["claimed", "full", "open"]),                                        # theme_bottom_panel
        clip(528, [{"id": 501, "name": "bar"}, {"id": 502, "name": "theme_placeholder", "y": 40},
                   {"id": 516, "name": "end_text", "y": -30}, {"id": 505, "name": "done_mark", "x": 120}]),  # theme_end
        clip(529, [{"id": 500}, {"id": 518, "name": "list_area", "x": -512}, {"id": 510, "name": "title", "y": 20},
                   {"id": 520, "name": "theme_art", "x": -400, "y": 60},
                   {"id": 521, "name": "countdown", "x": 300, "y": 20}, {"id": 505, "name": "loading"},
                   {"id": 505, "name": "hint"}, {"id": 505, "name": "track_loading"}, {"id": 505, "name": "end_hint"},
                   {"id": 505, "name": "intro"}, {"id": 525, "name": "close_btn", "x": 420, "y": 10}]),  # theme_track_popup
        clip(530, [{"id": 503}]),                                                                  # model anchor holder
        clip(531, [{"id": 506}, {"id": 510, "name": "title", "y": -140}, {"id": 517, "name": "text", "y": -40},
                   {"id": 525, "name": "ok_button", "x": -120, "y": 100}, {"id": 525, "name": "link_button", "x": 40, "y": 100},
                   {"id": 502, "name": "theme_placeholder", "x": -220, "y": -120},
                   {"id": 532, "name": "preview", "x": 120, "y": -100}]),                          # theme_reward_popup
        clip(532, [{"id": 503, "name": "model_anchor"}]),                                          # preview
        clip(533, [{"id": 503}, {"id": 505, "name": "art_left"}, {"id": 505, "name": "art_right"}]),  # theme_track_art
        clip(534, [{"id": 502}]),                                                                  # theme_spring
        clip(535, [{"id": 503}]),                                                                  # theme_spring_alt
    ]
    exports = [("theme_step", 522), ("theme_bottom_panel", 527), ("theme_end", 528), ("theme_track_popup", 529),
               ("theme_reward_popup", 531), ("theme_track_art", 533), ("theme_spring", 534),
               ("theme_spring_alt", 535)]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines,
            "exports": [{"name": name, "id": i} for name, i in exports]}


# The characters' bars in battle (battle_view/view/CharacterVisual.h): the bar of the controlled character,
# of an ally and of an enemy, each with its body (the hit-point trail under the fill, both of 100 frames,
# frame 0 full; three alternative fills, the shield's segment fill and ticks), the charge ring (115 frames) and its flash
# (20 frames), four name fields, the hit-point number, the mode children (team bar with three slots and its
# number, mode bars, mode clip, stage clip, level bar with its number, the level clips, the upgrade mark)
# and the three ammunition variants (three and four segments of 30 frames with their fills, one bar), the
# controlled character's two arrows and its two super rings; the status clips (team marker, own marker,
# two badges with their frame clips and labels, two state clips; an enemy's team colour) in four exports
# (self, ally, the marked ally of a row's BarStatusFlag, enemy), the ground overlay and the flat tower body
# (own team, enemy). Ids from 600 to 679.
def character_bar_clips():
    def clip(id_, children, frames=1, labels=None):
        t = {"id": id_, "frames": frames, "frameRate": 24, "children": children}
        if labels:
            t["labels"] = labels
        return t
    shapes = [{"id": 600, "rects": [[-42, -7, 42, 7, "#101018ff"]]},
              {"id": 601, "rects": [[-40, -5, 40, 5, "#40d040ff"]]},
              {"id": 602, "rects": [[-40, -5, 40, 5, "#d04040ff"]]},
              {"id": 603, "rects": [[-4, -4, 4, 4, "#f0f0f0ff"]]},
              {"id": 604, "rects": [[-10, -10, 10, 10, "#4080f0ff"]]},
              {"id": 605, "rects": [[0, -3, 18, 3, "#f0c040ff"]]},
              {"id": 606, "rects": [[-30, -12, 30, 12, "#00000060"]]},
              {"id": 607, "rects": [[-40, -5, 40, 5, "#d04040ff"]]},
              {"id": 608, "rects": [[-20, -60, 20, 0, "#3870d8ff"]]},
              {"id": 609, "rects": [[-20, -60, 20, 0, "#d83838ff"]]}]
    fields = [{"id": 610 + i, "text": ""} for i in range(10)]
    other = lambda side: side != "self"
    timelines = [
        clip(620, [{"id": 601}], frames=100),                                   # hit-point fill
        clip(621, [{"id": 602}], frames=100),                                   # its trail
        clip(622, [{"id": 601}]),                                               # segment fill, ticks
        clip(623, [{"id": 600}, {"id": 621, "name": "hp_trail"}, {"id": 620, "name": "hp_fill"},
                   {"id": 620, "name": "alt_fill_a"}, {"id": 620, "name": "alt_fill_b"}, {"id": 620, "name": "alt_fill_c"},
                   {"id": 622, "name": "segment_fill"}, {"id": 622, "name": "segment_ticks"}]),    # bar body
        clip(624, [{"id": 604}], frames=115),                                   # charge ring
        clip(625, [{"id": 603}], frames=20),                                    # charge flash
        clip(626, [{"id": 605}, {"id": 622, "name": "fill"}], frames=30),       # an ammunition segment
        clip(627, [{"id": 626, "name": f"segment_{i}", "x": -40 + 20 * (i - 1)} for i in range(1, 4)]),  # 3 segments
        clip(628, [{"id": 626, "name": f"segment_{i}", "x": -40 + 20 * (i - 1)} for i in range(1, 5)]),  # 4 segments
        clip(629, [{"id": 605}, {"id": 622, "name": "fill"}]),                  # one bar; a super ring
        clip(630, [{"id": 632, "name": f"slot_{i}", "x": 10 * i} for i in range(1, 4)]
             + [{"id": 617, "name": "team_text"}]),                             # team bar
        # The level bar (modes 11 and 27): a loop of 8 frames, then the 8 of the variant a category-6 row shows.
        clip(631, [{"id": 605}, {"id": 618, "name": "level_bar_text"}], frames=16,
             labels=["level_bar"] + [""] * 6 + ["level_bar_end", "level_bar_variant"] + [""] * 6
             + ["level_bar_variant_end"]),
        clip(632, [{"id": 603}]),                                               # a plain child
        clip(633, [{"id": 607}]),                                               # the team colour
        clip(634, [{"id": 632}], frames=6),                                     # a badge's frame clip
        clip(635, [{"id": 634, "name": "frame"}, {"id": 619, "name": "label"}]),  # a badge
        clip(636, [{"id": 603}], frames=10),                                    # a state clip
        clip(637, [{"id": 603}], frames=3),                                     # the team bar's count
        clip(638, [{"id": 603}], frames=4, labels=["super_state_1", "super_state_2", "super_state_3",
                                                   "super_state_4"]),           # the level / super-state clip
        clip(639, [{"id": 603}], frames=5, labels=[f"level_{i}" for i in range(1, 6)]),  # a levelled row's level
        # The upgrade counter: plays in (0-3), shows its fill (4 full to 11 nearly empty) with the count, and
        # plays out (12-15).
        clip(648, [{"id": 603}, {"id": 616, "name": "upgrade_text"}], frames=16,
             labels=["upgrade_in"] + [""] * 3 + ["upgrade_levels"] + [""] * 7 + ["upgrade_out"] + [""] * 3),
        clip(649, [{"id": 605}], frames=20),                                    # the game-mode charge bar
    ]
    def bar(id_, side):
        tag = "other" if other(side) else "self"
        children = [{"id": 623, "name": "body"}, {"id": 624, "name": "charge_ring", "x": -52},
                    {"id": 625, "name": "charge_flash"}, {"id": 614, "name": "hp_text", "y": -14}]
        children += [{"id": 610 + i, "name": f"name_text_{i + 1}", "y": -30} for i in range(4)]
        children += [{"id": 630, "name": "team_bar", "y": 14}, {"id": 637, "name": "mode_bar", "y": 14},
                     {"id": 637, "name": "mode_bar_2", "y": 20}, {"id": 632, "name": "mode_clip"},
                     {"id": 632, "name": "stage_clip", "y": 14}, {"id": 631, "name": "level_bar", "y": 14},
                     {"id": 615, "name": "mode_text"}, {"id": 638, "name": "level", "x": -50},
                     {"id": 639, "name": "level_kind1", "x": -50}, {"id": 648, "name": "upgrade", "x": 50}]
        children += [{"id": 627, "name": f"ammo_three_{tag}", "y": 10}, {"id": 628, "name": f"ammo_four_{tag}", "y": 10},
                     {"id": 629, "name": f"ammo_bar_{tag}", "y": 10}]
        if side == "self":
            children += [{"id": 649, "name": "charge_bar", "x": -9, "y": -40}]
            children += [{"id": 632, "name": "self_arrow_a", "x": -48}, {"id": 632, "name": "self_arrow_b", "x": 48},
                         {"id": 629, "name": "super_ring", "x": 52}, {"id": 629, "name": "super_ring_kind1", "x": 52}]
        return clip(id_, children)
    def status(id_, side):
        children = [{"id": 632, "name": "team_marker"}, {"id": 632, "name": "own_marker", "y": -8},
                    {"id": 635, "name": "badge_a", "x": -20}, {"id": 635, "name": "badge_b", "x": 20},
                    {"id": 636, "name": "state_a"}, {"id": 636, "name": "state_b"}]
        if side == "enemy":
            children.append({"id": 633, "name": "team_colour"})
        if side == "self":
            children.append({"id": 632, "name": "intro_mark", "y": -16})  # shown during the battle's intro
        return clip(id_, children)
    timelines += [bar(640, "self"), bar(641, "ally"), bar(642, "enemy"), status(643, "self"), status(644, "ally"),
                  status(645, "ally"), status(646, "enemy"), clip(647, [{"id": 606}]),
                  clip(650, [{"id": 608}]), clip(651, [{"id": 609}]),
                  clip(652, [{"id": 608}], frames=20)]  # the score post's body: its score pose frames
    exports = [("character_bar_self", 640), ("character_bar_ally", 641), ("character_bar_enemy", 642),
               ("character_status_self", 643), ("character_status_ally", 644), ("character_status_marked", 645),
               ("character_status_enemy", 646), ("character_overlay", 647),
               ("tower_body_own", 650), ("tower_body_enemy", 651), ("score_post_body", 652)]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines,
            "exports": [{"name": name, "id": i} for name, i in exports]}


# The start-up clip file (the built-in one of the start-up screens, before the tables load): the terms
# screen and the developer start screen (each a root clip with its panel of named children), their two
# button frame exports, the developer screen's icon and the start-up overlay.
STARTUP_CLIP = "clips/loading.clip"


def startup_clip():
    shapes = [{"id": 1, "rects": [[-512, -288, 512, 288, "#1a2238ff"]]},
              {"id": 2, "rects": [[-320, -200, 320, 200, "#303a50ff"]]},
              {"id": 3, "rects": [[-160, -32, 160, 32, "#e0b040ff"]]},
              {"id": 4, "rects": [[-24, -24, 24, 24, "#f4f0e0ff"]]},
              {"id": 5, "rects": [[-60, -20, 60, 20, "#6080c0ff"]]},
              {"id": 6, "rects": [[-32, -32, 32, 32, "#c0c8dcff"]]},
              {"id": 7, "rects": [[-40, -12, 40, 12, "#a0a0a0ff"]]},
              {"id": 8, "rects": [[-170, -38, 170, 38, "#00000040"]]},
              {"id": 9, "rects": [[0, 0, 1024, 576, "#0b1020ff"]]},
              {"id": 10, "rects": [[-240, -150, 240, 150, "#283048ff"]]}]
    fields = [{"id": 20, "text": ""}, {"id": 21, "text": ""}, {"id": 22, "text": ""}, {"id": 23, "text": ""},
              {"id": 24, "text": ""}, {"id": 25, "text": ""}, {"id": 26, "text": ""}]
    hidden = [{"id": 7, "name": name} for name in ("dev_badge", "news_badge", "version_text")]
    timelines = [
        # a button face with its label; the toggle with its two frames
        {"id": 40, "frames": 1, "frameRate": 24, "children": [{"id": 3}, {"id": 20, "name": "label", "x": -50, "y": -10}]},
        {"id": 41, "frames": 2, "frameRate": 24, "labels": ["off", "on"], "children": [{"id": 4}]},
        {"id": 42, "frames": 1, "frameRate": 24, "children": [{"id": 5}]},
        # the terms screen's panel, then its root clip
        {"id": 50, "frames": 1, "frameRate": 24, "children": [
            {"id": 2}, {"id": 21, "name": "label", "x": -50, "y": -180}, {"id": 22, "name": "info_text", "x": -50, "y": -120},
            {"id": 40, "name": "confirm_button", "y": 120}, {"id": 41, "name": "accept_toggle", "x": -200, "y": 20},
            {"id": 7, "name": "beta_badge", "x": 260, "y": -180}]},
        {"id": 51, "frames": 1, "frameRate": 24, "children": [{"id": 1}, {"id": 50, "name": "agreement_panel"},
                                                             {"id": 42, "name": "details_button", "x": 400, "y": -240},
                                                             {"id": 7, "name": "build_badge", "x": -460, "y": 260}] + hidden},
        # the developer start screen's panel, then its root clip
        {"id": 52, "frames": 1, "frameRate": 24, "children": [
            {"id": 2}, {"id": 21, "name": "label", "x": -50, "y": -180}, {"id": 40, "name": "first_button", "x": -340, "y": 120},
            {"id": 40, "name": "second_button", "y": 120}, {"id": 40, "name": "third_button", "x": 180, "y": 120},
            {"id": 41, "name": "accept_toggle", "x": -200, "y": 20}, {"id": 22, "name": "info_text", "x": -50, "y": -120},
            {"id": 7, "name": "beta_badge", "x": 260, "y": -180}]},
        {"id": 53, "frames": 1, "frameRate": 24, "children": [{"id": 1}, {"id": 52, "name": "dev_start_panel"},
                                                             {"id": 42, "name": "help_button", "x": 400, "y": -240},
                                                             {"id": 7, "name": "build_badge", "x": -460, "y": 260}] + hidden},
        # the button frames (their first child is where the button's own clip goes), the icon, the overlay
        {"id": 54, "frames": 1, "frameRate": 24, "children": [{"id": 8}, {"id": 8}]},
        {"id": 55, "frames": 1, "frameRate": 24, "children": [{"id": 8}, {"id": 8}]},
        {"id": 56, "frames": 1, "frameRate": 24, "children": [{"id": 6}]},
        # the account prompt: its panel with the two buttons, the root clip; the full-screen backdrop
        {"id": 58, "frames": 1, "frameRate": 24, "children": [
            {"id": 2}, {"id": 40, "name": "login_button", "y": -60}, {"id": 40, "name": "skip_button", "y": 60}]},
        {"id": 59, "frames": 1, "frameRate": 24, "children": [{"id": 1}, {"id": 58, "name": "panel"},
                                                             {"id": 7, "name": "build_badge", "x": -460, "y": 260}] + hidden},
        {"id": 60, "frames": 1, "frameRate": 24, "children": [{"id": 9}]},
        {"id": 57, "frames": 1, "frameRate": 24, "children": [{"id": 23, "name": "top_text", "x": -50},
                                                             {"id": 24, "name": "bottom_text", "x": -50}]},
        # the developer start screen's two popups: the first-start greeting and the start-up settings
        {"id": 61, "frames": 1, "frameRate": 24, "children": [
            {"id": 10}, {"id": 21, "name": "label", "x": -50, "y": -120}, {"id": 25, "name": "body_text", "x": -200, "y": -60},
            {"id": 40, "name": "ok_button", "y": 100}]},
        {"id": 62, "frames": 1, "frameRate": 24, "children": [
            {"id": 10}, {"id": 21, "name": "label", "x": -50, "y": -120}, {"id": 25, "name": "body_text", "x": -200, "y": -80},
            {"id": 40, "name": "close_button", "y": 100}]},
        # a timed notice: its text on a half-second clip that plays once and stops (the list restarts it)
        {"id": 63, "frames": 12, "frameRate": 24, "children": [{"id": 26, "name": "label"}]},
        # the terms screen's details panel, which its further button opens over the screen
        {"id": 64, "frames": 1, "frameRate": 24, "children": [
            {"id": 10}, {"id": 21, "name": "label", "x": -50, "y": -120}, {"id": 25, "name": "body_text", "x": -200, "y": -60}]},
    ]
    exports = [("agreement_screen", 51), ("dev_start_screen", 53), ("startup_button", 54),
               ("dev_start_button", 55), ("dev_start_icon", 56), ("startup_overlay", 57), ("account_prompt", 59),
               ("screen_cover", 60), ("dev_first_start_popup", 61), ("dev_settings_popup", 62),
               ("timed_notice", 63), ("terms_details_panel", 64)]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines,
            "exports": [{"name": name, "id": i} for name, i in exports]}


def write_startup_clip_file():
    source = os.path.join(CONTENT, "clips", "loading.json")
    os.makedirs(os.path.dirname(source), exist_ok=True)
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        json.dump(startup_clip(), f, indent=1)
        f.write("\n")
    subprocess.run([sys.executable, "-B", CLIP_TOOL, source, os.path.join(CONTENT, STARTUP_CLIP)], check=True)


# The sample downloaded theme file (the theme popups' directory 1 is "clips"): the themed art of the sample
# theme in another look and size (80 x 40; without its alternative, which stays the default file's), the track art that replaces the track popup's art child, and the
# end clip of the track.
THEME_CLIP = "clips/theme_spring.qc"


def theme_file_clip():
    shapes = [{"id": 1, "rects": [[0, 0, 80, 40, "#60c080ff"]]}, {"id": 2, "rects": [[0, 0, 160, 24, "#80e0a0ff"]]},
              {"id": 3, "rects": [[0, 0, 20, 20, "#f4f0e0ff"]]}, {"id": 4, "rects": [[0, 0, 300, 80, "#2a5040ff"]]}]
    fields = [{"id": 5, "text": ""}]
    timelines = [
        {"id": 10, "frames": 1, "frameRate": 24, "children": [{"id": 1}]},
        {"id": 12, "frames": 1, "frameRate": 24, "children": [{"id": 4}, {"id": 3, "name": "art_left"},
                                                             {"id": 3, "name": "art_right", "x": 40}]},
        {"id": 13, "frames": 1, "frameRate": 24, "children": [
            {"id": 2, "name": "bar"}, {"id": 1, "name": "theme_placeholder", "y": 40}, {"id": 5, "name": "end_text", "y": -30},
            {"id": 3, "name": "done_mark", "x": 120}]},
    ]
    exports = [("theme_spring", 10), ("theme_track_art", 12), ("theme_end", 13)]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines,
            "exports": [{"name": name, "id": i} for name, i in exports]}


def write_theme_clip_file():
    source = os.path.join(CONTENT, "clips", "theme_spring.json")
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        json.dump(theme_file_clip(), f, indent=1)
        f.write("\n")
    subprocess.run([sys.executable, "-B", CLIP_TOOL, source, os.path.join(CONTENT, THEME_CLIP)], check=True)


# The tile effects' clip file (TILE_EFFECTS_CLIP, builder fix102b): the water ripple's sprite.
def tile_effects_clip():
    shapes = [{"id": 1, "rects": [[-30, -12, 60, 24, "#a0d0f080"]]}]
    timelines = [{"id": 10, "frames": 1, "frameRate": 24, "children": [{"id": 1}]}]
    return {"shapes": shapes, "textFields": [], "timelines": timelines,
            "exports": [{"name": "water_ripple", "id": 10}]}


def write_tile_effects_clip_file():
    os.makedirs(os.path.join(CONTENT, "sfx"), exist_ok=True)
    source = os.path.join(CONTENT, "sfx", "tiles.json")
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        json.dump(tile_effects_clip(), f, indent=1)
        f.write("\n")
    subprocess.run([sys.executable, "-B", CLIP_TOOL, source, os.path.join(CONTENT, TILE_EFFECTS_CLIP)], check=True)


# The art the home's entry popup (kind 68) and room proposal popup (kind 60) hold while they are open (their
# resource file): the frame behind the entry button.
ENTRY_ART_CLIP = "clips/entry_art.qc"


def entry_art_clip():
    shapes = [{"id": 1, "rects": [[0, 0, 180, 120, "#30405aff"]]}]
    timelines = [{"id": 10, "frames": 1, "frameRate": 24, "children": [{"id": 1}]}]
    return {"shapes": shapes, "textFields": [], "timelines": timelines,
            "exports": [{"name": "entry_art_frame", "id": 10}]}


def write_entry_art_clip_file():
    source = os.path.join(CONTENT, "clips", "entry_art.json")
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        json.dump(entry_art_clip(), f, indent=1)
        f.write("\n")
    subprocess.run([sys.executable, "-B", CLIP_TOOL, source, os.path.join(CONTENT, ENTRY_ART_CLIP)], check=True)


# The badges of the item icons' info buttons (screens/rewards/ItemBadge.h): a mark for packs (variant kind 1),
# for linked items (kind 2), for priced items, and the one the bow's first listed row (level_entry_a) names.
ITEM_BADGE_CLIP = "ui/item_badges.qc"


def item_badge_clip():
    looks = [("badge_pack", "#e0a030ff"), ("badge_linked", "#40a0e0ff"), ("badge_price", "#60c060ff"),
             ("badge_level", "#c060c0ff")]
    shapes = [{"id": 1 + i, "rects": [[0, 0, 24, 24, colour]]} for i, (_, colour) in enumerate(looks)]
    timelines = [{"id": 10 + i, "frames": 1, "frameRate": 24, "children": [{"id": 1 + i, "name": "mark"}]}
                 for i in range(len(looks))]
    return {"shapes": shapes, "textFields": [], "timelines": timelines,
            "exports": [{"name": name, "id": 10 + i} for i, (name, _) in enumerate(looks)]}


def write_item_badge_clip_file():
    source = os.path.join(CONTENT, "ui", "item_badges.json")
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        json.dump(item_badge_clip(), f, indent=1)
        f.write("\n")
    subprocess.run([sys.executable, "-B", CLIP_TOOL, source, os.path.join(CONTENT, ITEM_BADGE_CLIP)], check=True)


# The confirm popup (screens/rewards/ActionConfirmPopup.h): one export per layout (1 capacity, 2 offer card, 5,
# 7 choice with five slots, 8 extra clip, 6 with two options or one, 9 a bundle's named export and its
# alternate form, and the default one with the detail text of layout 3), each with its content (and close
# button), title, confirm button (amount, caption), confirm area, timer and option slots (a frame with a
# placeholder, a label; two frames to flip); and the bubble that asks for the confirm again.
CONFIRM_POPUP_CLIP = "ui/confirm_popup.qc"
text("TID_CONFIRM_TITLE", "Confirm", "Bestätigen", "Confirmer")
text("TID_CONFIRM_TITLE_FREE", "Free!", "Gratis!", "Gratuit !")
text("TID_CONFIRM_OPTION", "Details", "Details", "Détails")
text("TID_CONFIRM_BUTTON", "Buy", "Kaufen", "Acheter")
text("TID_CONFIRM_ASK_AGAIN", "Are you sure?", "Bist du sicher?", "Tu es sûr ?")
text("TID_CONFIRM_NOT_ENOUGH", "Not enough gems", "Nicht genug Edelsteine", "Pas assez de gemmes")
text("TID_CONFIRM_SHOP_CLOSED", "The shop is closed", "Der Laden ist geschlossen", "La boutique est fermée")
text("TID_CONFIG_NOTICE", "Not possible right now", "Gerade nicht möglich", "Impossible pour le moment")
text("TID_CONFIRM_REFUSED_1", "That cannot be bought now", "Das kann jetzt nicht gekauft werden",
     "Impossible d'acheter cela maintenant")
# A bundle's purchase in the confirm popup: not enough of its currency, its refusals by code.
text("TID_OFFER_NOT_ENOUGH", "Not enough to buy this", "Nicht genug, um das zu kaufen", "Pas assez pour acheter cela")
for code, (en, de, fr) in {1: ("This offer is gone", "Dieses Angebot gibt es nicht mehr", "Cette offre n'existe plus"),
                           3: ("Sold out", "Ausverkauft", "Épuisé"),
                           4: ("Not available", "Nicht verfügbar", "Indisponible")}.items():
    text(f"TID_OFFER_REFUSED_{code}", en, de, fr)


def confirm_popup_clip():
    def clip(id_, children, frames=1):
        return {"id": id_, "frames": frames, "frameRate": 24, "children": children}
    shapes = [{"id": 1, "rects": [[-300, -200, 300, 200, "#1c2438f0"]]},   # the popup's face
              {"id": 2, "rects": [[-80, -24, 80, 24, "#30a050ff"]]},       # the confirm button
              {"id": 3, "rects": [[-20, -20, 20, 20, "#3070c0ff"]]},       # option and info buttons
              {"id": 4, "rects": [[-50, -50, 50, 50, "#2a3450ff"]]},       # an option slot
              {"id": 5, "rects": [[-40, -40, 40, 40, "#ffffff20"]]},       # a slot's placeholder
              {"id": 6, "rects": [[-110, -60, 110, 40, "#f4f0e0ff"]]},     # the bubble
              {"id": 7, "rects": [[-18, -18, 18, 18, "#c04040ff"]]},       # the close button
              {"id": 8, "rects": [[-100, -10, 100, 10, "#ffffff30"]]},     # the confirm area, the extra clip
              {"id": 9, "rects": [[-8, -8, 8, 8, "#60c0f0ff"]]},           # the price's currency icon
              {"id": 10, "rects": [[-30, -8, 30, 8, "#e04040ff"]]}]        # the price tag's sale label
    fields = [{"id": 20, "text": "", "box": (-200, -12, 200, 12)},   # title, timer, detail, bubble text
              {"id": 21, "text": "", "box": (-60, -8, 60, 8)},       # amount, caption
              {"id": 22, "text": "", "box": (-50, -10, 50, 10)}]     # labels
    # The button's texts stand clear of its middle, where a tap lands on the face.
    # The confirm button is a price tag (ui/PriceText.h): its main amount (icon and text) and a sale label
    # that the popup hides before the price is written.
    # The other price children: the amount of price kinds 1, 3 and 5, the store price, the status and the free
    # label (one text each).
    timelines = [clip(30, [{"id": 2}, {"id": 39, "name": "price_main", "y": -14}, {"id": 21, "name": "caption", "y": 14},
                           {"id": 40, "name": "label_sale", "y": -34}, {"id": 39, "name": "price_kind1", "y": -14},
                           {"id": 39, "name": "price_kind3", "y": -14}, {"id": 39, "name": "price_kind5", "y": -14},
                           {"id": 42, "name": "price_store", "y": -14}, {"id": 42, "name": "label_status", "y": -14},
                           {"id": 42, "name": "label_free", "y": -14}]),
                 clip(42, [{"id": 21, "name": "text"}]),
                 clip(39, [{"id": 9, "name": "icon", "x": -30}, {"id": 21, "name": "text"}]),
                 clip(40, [{"id": 10}, {"id": 22, "name": "text"}]),
                 clip(31, [{"id": 3}, {"id": 22, "name": "label", "y": 28}]),     # an option button
                 clip(32, [{"id": 3}]),                                          # an info button, the option area
                 clip(33, [{"id": 5, "name": "placeholder"}]),                   # a slot's frame
                 clip(34, [{"id": 4}, {"id": 33, "name": "frame"}, {"id": 22, "name": "label", "y": 60}], frames=2),
                 clip(35, [{"id": 1}, {"id": 36, "name": "close_btn", "x": 280, "y": -180}]),  # content
                 clip(36, [{"id": 7}]),
                 clip(37, [{"id": 8}], frames=2),                                # extra clip, confirm area
                 clip(38, [{"id": 6}, {"id": 20, "name": "text", "y": -40},
                           {"id": 41, "name": "confirm_btn", "y": 10}]),         # the bubble
                 clip(41, [{"id": 2}, {"id": 39, "name": "price_main", "y": -14},
                           {"id": 21, "name": "caption", "y": 14}, {"id": 39, "name": "price_kind1", "y": -14},
                           {"id": 39, "name": "price_kind3", "y": -14}, {"id": 39, "name": "price_kind5", "y": -14},
                           {"id": 42, "name": "price_store", "y": -14}, {"id": 42, "name": "label_status", "y": -14},
                           {"id": 42, "name": "label_free", "y": -14}])]   # its button, without highlights
    # The second content name: the popup shows centred on its clip's origin.
    common = [{"id": 35, "name": "content_small"}, {"id": 20, "name": "title", "y": -170},
              {"id": 37, "name": "confirm_area", "y": 110}, {"id": 20, "name": "timer", "y": -140},
              {"id": 32, "name": "option_area", "x": 240, "y": -120},
              {"id": 30, "name": "confirm_btn", "y": 160}]

    def slots(n):
        return [{"id": 34, "name": f"slot_{i}", "x": -240 + 120 * i, "y": 0} for i in range(n)]
    option_a = {"id": 31, "name": "option_a", "x": -240, "y": -100}
    option_b = {"id": 31, "name": "option_b", "x": 240, "y": -100}
    info_a = {"id": 32, "name": "info_a", "x": -180, "y": -100}
    info_b = {"id": 32, "name": "info_b", "x": 180, "y": -100}
    exports = [("confirm_popup", common + slots(3) + [{"id": 20, "name": "detail_text", "y": 80}]),
               ("confirm_capacity", common + slots(3)),
               ("confirm_offer_card", common + slots(3)),
               ("confirm_plain", common + slots(3)),
               ("confirm_choice", common + slots(5) + [option_a, info_a]),
               ("confirm_extra", common + slots(3) + [{"id": 37, "name": "extra_clip", "y": 80}]),
               ("confirm_pair", common + slots(3) + [option_a, option_b, info_a, info_b]),
               ("confirm_single", common + slots(3) + [option_a]),
               ("confirm_bundle_offer", common + slots(3) + [option_a, {"id": 32, "name": "content_btn", "y": 60}]),
               ("confirm_bundle_alt_offer", common + slots(3) + [option_a, {"id": 32, "name": "content_btn", "y": 60}])]
    for i, (name, children) in enumerate(exports):
        timelines.append(clip(50 + i, children))
    return {"shapes": shapes, "textFields": fields, "timelines": timelines,
            "exports": [{"name": name, "id": 50 + i} for i, (name, _) in enumerate(exports)]
                       + [{"name": "confirm_bubble", "id": 38}]}


def write_confirm_popup_clip_file():
    source = os.path.join(CONTENT, "ui", "confirm_popup.json")
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        json.dump(confirm_popup_clip(), f, indent=1)
        f.write("\n")
    subprocess.run([sys.executable, "-B", CLIP_TOOL, source, os.path.join(CONTENT, CONFIRM_POPUP_CLIP)], check=True)


# ---- the row action bubble (screens/rewards/RowActionBubble.h) ----
# The bubble a card's button opens: a panel with the title and two option buttons (each a face and its
# label) in the content child; its timeline opens over frames 0..3 (open_start..open_end), closes from
# close_start (4) and stands closed on its last frame (6).
ROW_ACTION_BUBBLE_CLIP = "ui/row_action_bubble.qc"
text("TID_ROW_BUBBLE_TITLE", "Take a look", "Ansehen", "Voir")
text("TID_ROW_BUBBLE_VIEW", "Details", "Details", "Détails")
text("TID_ROW_BUBBLE_VIEW_ALT", "Try it", "Ausprobieren", "Essayer")
# The price tags of offers (screens/rewards/OfferPrices.h): the status texts and the captions.
text("TID_PRICE_CLAIMED", "Claimed", "Abgeholt", "Récupéré")
text("TID_PRICE_SOLD_OUT", "Sold out", "Ausverkauft", "Épuisé")
text("TID_PRICE_UNAVAILABLE", "Not available", "Nicht verfügbar", "Indisponible")
text("TID_PRICE_UNAVAILABLE_BUNDLE", "Bundle not available", "Paket nicht verfügbar", "Lot indisponible")
text("TID_PRICE_CAPTION", "Price", "Preis", "Prix")
text("TID_PRICE_CAPTION_KIND3", "Price in tokens", "Preis in Marken", "Prix en jetons")
text("TID_PRICE_CAPTION_KIND5", "Price in stars", "Preis in Sternen", "Prix en étoiles")


def row_action_bubble_clip():
    labels = ["open_start", "", "", "open_end", "close_start", "", ""]
    return {
        "shapes": [{"id": 1, "rects": [[-70, -70, 70, 0, "#1c2436f0"]]},
                   {"id": 2, "rects": [[-60, -14, 60, 14, "#3c78c8ff"]]}],
        "textFields": [{"id": 3, "text": ""}, {"id": 4, "text": ""}],
        "timelines": [{"id": 10, "frames": 1, "frameRate": 24, "children": [{"id": 2}, {"id": 4, "name": "label"}]},
                      {"id": 11, "frames": 1, "frameRate": 24,
                       "children": [{"id": 1}, {"id": 3, "name": "title", "y": -66},
                                    {"id": 10, "name": "option_view", "y": -44},
                                    {"id": 10, "name": "option_alt", "y": -14}]},
                      {"id": 12, "frames": len(labels), "frameRate": 24, "labels": labels,
                       "children": [{"id": 11, "name": "content"}]}],
        "exports": [{"name": "row_action_bubble", "id": 12}],
    }


def write_row_action_bubble_clip_file():
    source = os.path.join(CONTENT, "ui", "row_action_bubble.json")
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        json.dump(row_action_bubble_clip(), f, indent=1)
        f.write("\n")
    subprocess.run([sys.executable, "-B", CLIP_TOOL, source, os.path.join(CONTENT, ROW_ACTION_BUBBLE_CLIP)],
                   check=True)



# The home popups' parts (screens/home/NameStyleButton.h): the name style button, a plate with the styled
# name field; frame 0 is the player's own style, frame 1 another.
HOME_POPUPS_CLIP = "ui/home_popups.qc"


def home_popups_clip():
    return {
        "shapes": [{"id": 1, "rects": [[-70, -16, 70, 16, "#e0b040ff"]]},
                   {"id": 2, "rects": [[-70, -16, 70, 16, "#3c4a64ff"]]}],
        "textFields": [{"id": 3, "text": ""}],
        "timelines": [{"id": 10, "frames": 1, "frameRate": 24, "children": [{"id": 1}]},
                      {"id": 11, "frames": 1, "frameRate": 24, "children": [{"id": 2}]},
                      {"id": 12, "frames": 2, "frameRate": 24, "labels": ["own", "other"],
                       "children": [{"id": 10, "name": "plate_own"}, {"id": 11, "name": "plate_other"},
                                    {"id": 3, "name": "name_style_text"}]}],
        "exports": [{"name": "name_style_button", "id": 12}],
    }


def write_home_popups_clip_file():
    source = os.path.join(CONTENT, "ui", "home_popups.json")
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        json.dump(home_popups_clip(), f, indent=1)
        f.write("\n")
    subprocess.run([sys.executable, "-B", CLIP_TOOL, source, os.path.join(CONTENT, HOME_POPUPS_CLIP)], check=True)

# The group popups (screens/messages/GroupJoinPopup.h): the popup that shows a group before the player joins
# it, with its title, its text, two buttons (a face and a label each) and the join details, which show only
# for a group with room. A clip file of its own, with its own ids.
GROUP_POPUPS_CLIP = "ui/group_popups.qc"
text("TID_GROUP_JOIN_FULL_TITLE", "Group full", "Gruppe voll", "Groupe complet")
text("TID_GROUP_JOIN_FULL_TEXT", "<NAME> has no free place.", "<NAME> hat keinen freien Platz.",
     "<NAME> n'a plus de place.")
text("TID_GROUP_JOIN_FULL_OK", "OK", "OK", "OK")
text("TID_GROUP_JOIN_TITLE", "Join the group?", "Der Gruppe beitreten?", "Rejoindre le groupe ?")
text("TID_GROUP_JOIN_TEXT", "Have a look at the group, then join it.", "Sieh dir die Gruppe an und tritt bei.",
     "Regarde le groupe, puis rejoins-le.")
text("TID_GROUP_JOIN_JOIN", "Join", "Beitreten", "Rejoindre")
text("TID_GROUP_JOIN_CANCEL", "Cancel", "Abbrechen", "Annuler")


def group_popups_clip():
    def clip(id_, children):
        return {"id": id_, "frames": 1, "frameRate": 24, "children": children}
    return {
        "shapes": [{"id": 1, "rects": [[-260, -160, 260, 160, "#1c2640f0"]]},    # the background
                   {"id": 2, "rects": [[0, 0, 140, 44, "#e8a030ff"]]},           # a button face
                   {"id": 3, "rects": [[-220, -24, 220, 24, "#2a3a60ff"]]}],     # the join details' plate
        "textFields": [{"id": 4, "text": "", "box": [0, 0, 440, 40]},            # the title
                       {"id": 5, "text": "", "box": [0, 0, 440, 80]},            # the text
                       {"id": 6, "text": "", "box": [0, 0, 140, 44]},            # a button's label
                       {"id": 7, "text": "", "box": [0, 0, 400, 40]}],           # the join details' text
        "timelines": [clip(10, [{"id": 2}, {"id": 6, "name": "label"}]),
                      clip(11, [{"id": 3}, {"id": 7, "name": "text", "x": -200, "y": -20}]),
                      clip(12, [{"id": 1}, {"id": 4, "name": "title", "x": -220, "y": -150},
                                {"id": 5, "name": "description", "x": -220, "y": -100},
                                {"id": 11, "name": "join_details", "y": 20},
                                {"id": 10, "name": "button_a", "x": -160, "y": 90},
                                {"id": 10, "name": "button_b", "x": 20, "y": 90}])],
        "exports": [{"name": "group_join_popup", "id": 12}],
    }


def write_group_popups_clip_file():
    source = os.path.join(CONTENT, "ui", "group_popups.json")
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        json.dump(group_popups_clip(), f, indent=1)
        f.write("\n")
    subprocess.run([sys.executable, "-B", CLIP_TOOL, source, os.path.join(CONTENT, GROUP_POPUPS_CLIP)], check=True)


# ---- the track widget (screens/rewards/TrackWidget.h) ----
# A bar between its two end caps: track_start at x 0 and track_end at x 320 (the track's length), each cap
# 24 high (its thickness).
TRACK_WIDGET_CLIP = "ui/track_widget.qc"


def track_widget_clip():
    return {
        "shapes": [{"id": 1, "rects": [[0, -6, 320, 6, "#30384cff"]]},
                   {"id": 2, "rects": [[-8, -12, 8, 12, "#e8c040ff"]]}],
        "timelines": [{"id": 10, "frames": 1, "frameRate": 24,
                       "children": [{"id": 1, "name": "bar"},
                                    {"id": 2, "name": "track_start"},
                                    {"id": 2, "name": "track_end", "x": 320}]}],
        "exports": [{"name": "track_widget", "id": 10}],
    }


def write_track_widget_clip_file():
    source = os.path.join(CONTENT, "ui", "track_widget.json")
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        json.dump(track_widget_clip(), f, indent=1)
        f.write("\n")
    subprocess.run([sys.executable, "-B", CLIP_TOOL, source, os.path.join(CONTENT, TRACK_WIDGET_CLIP)], check=True)


# The item cards (screens/rewards/GearSlotCard.h): one card look per export. Each card holds its background,
# the state clip (a frame per state label, with the selection marker), the icon placeholder, the flash, the
# badge (labels initial / new / count, with its text), the status clip (available / locked) with its two
# texts, the frame clip the equipment record's columns pick a frame of, and the available marker. The
# first style's cards (suffix _a) have an owned and a not-owned frame; the slot card an owned and a locked
# label of its own.
ITEM_CARD_CLIP = "ui/item_cards.qc"
ITEM_CARD_STATE_LABELS = ["owned", "not_current", "unowned", "available", "locked"]


def item_card_exports():
    names = [prefix + suffix for prefix in ("gear_card", "star_card") for suffix in ("_a", "_b", "_c", "_d", "_e")]
    return names + ["wide_gear_card_c", "wide_star_card_c", "slot_card"]


def item_card_clip():
    def clip(id_, children, frames=1, labels=None):
        t = {"id": id_, "frames": frames, "frameRate": 24, "children": children}
        if labels:
            t["labels"] = labels
        return t
    shapes = [{"id": 1, "rects": [[-40, -50, 40, 50, "#26304aff"]]},   # background
              {"id": 2, "rects": [[-30, -40, 30, 20, "#3a4868ff"]]},   # icon place
              {"id": 3, "rects": [[0, 0, 16, 16, "#e0b040ff"]]},       # marks
              {"id": 4, "rects": [[-42, -52, 42, -48, "#f0f0f0ff"]]},  # selection bar
              {"id": 5, "rects": [[-40, -50, 40, 50, "#ffffff60"]]}]   # flash
    fields = [{"id": 20, "text": "", "box": (0, 0, 40, 16)},
              {"id": 21, "text": "", "box": (-38, 24, 38, 36)},
              {"id": 22, "text": "", "box": (-38, 36, 38, 48)}]
    parts = [clip(30, [{"id": 4, "name": "selection"}], frames=len(ITEM_CARD_STATE_LABELS),
                  labels=ITEM_CARD_STATE_LABELS),
             clip(31, [{"id": 3}, {"id": 20, "name": "badge_text"}], frames=3, labels=["initial", "new", "count"]),
             clip(32, [{"id": 3}], frames=2, labels=["available", "locked"]),
             clip(33, [{"id": 3}], frames=4),
             clip(34, [{"id": 5}])]
    children = [{"id": 1}, {"id": 30, "name": "state"}, {"id": 2, "name": "icon"}, {"id": 33, "name": "frame", "x": -38, "y": -48},
                {"id": 34, "name": "flash"}, {"id": 31, "name": "badge", "x": 24, "y": -58},
                {"id": 32, "name": "status", "x": -8, "y": 4}, {"id": 21, "name": "status_text"},
                {"id": 22, "name": "status_text_2"}, {"id": 3, "name": "available_marker", "x": 22, "y": 30}]
    timelines, exports = list(parts), []
    for i, name in enumerate(item_card_exports()):
        if name.endswith("_a"):
            frames, labels = 2, None
        elif name == "slot_card":
            frames, labels = 2, ["owned", "locked"]
        else:
            frames, labels = 1, None
        timelines.append(clip(40 + i, children, frames=frames, labels=labels))
        exports.append({"name": name, "id": 40 + i})
    return {"shapes": shapes, "textFields": fields, "timelines": timelines, "exports": exports}


def write_item_card_clip_file():
    source = os.path.join(CONTENT, "ui", "item_cards.json")
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        json.dump(item_card_clip(), f, indent=1)
        f.write("\n")
    subprocess.run([sys.executable, "-B", CLIP_TOOL, source, os.path.join(CONTENT, ITEM_CARD_CLIP)], check=True)


# The icons of the table-23 items that name no icon of their own (GearSlotCard::makeIcon): per character
# and parameter, <character>_gear_<n> (parameter 4) or <character>_star_<n>, n counted from 1 over the
# character's enabled rows of that parameter in table order (0 for a disabled row).
ITEM_ICON_CLIP = "ui/item_icons.qc"


def item_icon_exports():
    counts, names = {}, []
    for _, cells in TABLES[23][1]:
        character = cells.get("Character")
        if not character:
            continue
        param = cells.get("Param", 0)
        position = 0
        if not cells.get("Disabled"):
            counts[(character, param)] = counts.get((character, param), 0) + 1
            position = counts[(character, param)]
        if cells.get("IconFile") and cells.get("IconExport"):
            continue
        name = f"{character}_{'gear' if param == 4 else 'star'}_{position}"
        if name not in names:
            names.append(name)
    return names


def item_icon_clip():
    names = item_icon_exports()
    shapes = [{"id": 1, "rects": [[0, 0, 48, 48, "#c08040ff"]]}, {"id": 2, "rects": [[0, 0, 48, 48, "#4080c0ff"]]}]
    timelines = [{"id": 10 + i, "frames": 4, "frameRate": 24,
                  "children": [{"id": 1 if "_gear_" in name else 2, "name": "face"}]} for i, name in enumerate(names)]
    return {"shapes": shapes, "textFields": [], "timelines": timelines,
            "exports": [{"name": name, "id": 10 + i} for i, name in enumerate(names)]}


def write_item_icon_clip_file():
    source = os.path.join(CONTENT, "ui", "item_icons.json")
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        json.dump(item_icon_clip(), f, indent=1)
        f.write("\n")
    subprocess.run([sys.executable, "-B", CLIP_TOOL, source, os.path.join(CONTENT, ITEM_ICON_CLIP)], check=True)


# The stage scene of the reward views' stage layouts (the SceneFile of table 29, under scenes/).
def write_stage_scene():
    import make_scene_file
    os.makedirs(os.path.join(CONTENT, "scenes"), exist_ok=True)
    with open(os.path.join(CONTENT, "scenes", "stage.ql3d"), "wb") as f:
        f.write(make_scene_file.stage_scene_file())


# ---- the battle screen's layout (battle_view/state/BattleScreen.h) ----
# ui/battle.qc: the screen-anchored parts of base "battle_hud" (a2 top centre: the timer panel with its
# text, the score message panel and the connection indicator of frames 0..5 bars; a7 top left: the left
# team panel with its kill banner and the reward counter's holder; a8 top right: the right team panel;
# a3 bottom centre: the hint panel's two lines, the info text and the two bottom buttons (edit layout, exit)),
# the bottom-right part of the second base "battle_hud_corner" (a4: the spectate label and the account panel),
# the game modes' panels (a2: the mode counter, the score race candidates of modes 25, 27, 28 and mode 28's
# text, the area, survivor, objective-health and wave panels; a7 / a8: the team bars of modes 17, 21, 26,
# the objective bars of the other modes, mode 29's second bar and the target panel),
# the super meter (its fill, glow, character-kind panels and special-state clip, a frame per label),
# the objective pointers (one export for the modes 7, 8, 10, 14 and 18, one each for the other pointing modes,
# the second pointers of modes 16 and 29), the status panel, the result banner (frames by result), the charge gauge (empty / full frames, its fill
# of 11 frames, its full clip and text), the three full-screen overlays and the filler bar.
# ui/battle_warning.qc: the idle warning (30 frames, its text). Ids from 600 on.
BATTLE_SCREEN_CLIP = "ui/battle.qc"
text("TID_HUD_REWARD_COUNTER", "+<N>", "+<N>", "+<N>")
text("TID_HUD_CHARGE_SECONDS", "<N>", "<N>", "<N>")
text("TID_HUD_RESULT_VICTORY", "Victory!", "Sieg!", "Victoire !")
text("TID_HUD_RESULT_DEFEAT", "Defeat", "Niederlage", "Défaite")
text("TID_HUD_RESULT_DRAW", "Draw", "Unentschieden", "Égalité")
text("TID_HUD_MODE_COUNTER", "Bonus", "Bonus", "Bonus")
text("TID_HUD_OBJECTIVE_HEALTH", "Objective", "Ziel", "Objectif")
text("TID_HUD_MODE13_CAPTION", "Left", "Übrig", "Restants")
text("TID_HUD_TARGET_COUNT", "Targets", "Ziele", "Cibles")
text("TID_HUD_EXIT_BUTTON", "Leave", "Verlassen", "Quitter")
text("TID_HUD_EXIT_WATCH_BUTTON", "Leave (<N>)", "Verlassen (<N>)", "Quitter (<N>)")
text("TID_HUD_SEEK_FORWARD_SHORT", "+10s", "+10s", "+10s")
text("TID_HUD_SEEK_FORWARD_LONG", "+30s", "+30s", "+30s")
text("TID_HUD_SEEK_BACK_SHORT", "-10s", "-10s", "-10s")
text("TID_HUD_SEEK_BACK_LONG", "-30s", "-30s", "-30s")
text("TID_HUD_EDIT_LAYOUT_BUTTON", "Edit controls", "Steuerung anpassen", "Modifier les commandes")
text("TID_HUD_ACCOUNT_BUTTON", "Sign in", "Anmelden", "Se connecter")
text("TID_HUD_ACCOUNT_TEXT", "Keep your progress safe", "Sichere deinen Fortschritt", "Protégez votre progression")
text("TID_HUD_LAYOUT_MIRROR", "Mirror", "Spiegeln", "Inverser")
text("TID_HUD_LAYOUT_RESET", "Reset", "Zurücksetzen", "Réinitialiser")
text("TID_HUD_LAYOUT_DONE", "Done", "Fertig", "Terminé")
BATTLE_WARNING_CLIP = "ui/battle_warning.qc"


# The characters whose kill-banner icons ui/battle.qc carries.
KILL_ICON_CHARACTERS = ("archer", "knight", "mage", "warden", "duelist")


def battle_screen_clips():
    def clip(id_, children, frames=1, labels=None):
        t = {"id": id_, "frames": frames, "frameRate": 24, "children": children}
        if labels:
            t["labels"] = labels
        return t
    shapes = [{"id": 600, "rects": [[-60, 0, 60, 44, "#1a2238e0"]]},      # timer panel
              {"id": 601, "rects": [[-150, 0, 150, 28, "#000000a0"]]},    # score message strip
              {"id": 602, "rects": [[0, 0, 36, 20, "#40c060ff"]]},        # connection bars
              {"id": 603, "rects": [[0, 0, 220, 56, "#3060c0d0"]]},       # left team panel
              {"id": 604, "rects": [[-220, 0, 0, 56, "#c03030d0"]]},      # right team panel
              {"id": 605, "rects": [[0, 0, 160, 24, "#f4f0e0ff"]]},       # kill banner
              {"id": 606, "rects": [[0, 0, 120, 30, "#e0b040ff"]]},       # reward counter
              {"id": 607, "rects": [[0, 0, 8, 30, "#fff4c0ff"]]},         # reward flash
              {"id": 608, "rects": [[-200, -60, 200, 0, "#00000080"]]},   # hint panel
              {"id": 609, "rects": [[0, -24, 180, 0, "#283048c0"]]},      # spectate label (the next-player button)
              {"id": 610, "rects": [[-160, -30, 160, 30, "#303a50e0"]]},  # status panel
              {"id": 611, "rects": [[-240, -50, 240, 50, "#e0b040f0"]]},  # result banner
              {"id": 612, "rects": [[-40, -120, 40, 120, "#202840e0"]]},  # charge gauge
              {"id": 613, "rects": [[-32, -112, 32, 112, "#40a0e0ff"]]},  # charge fill
              {"id": 614, "rects": [[-44, -124, 44, 124, "#f0f0ffff"]]},  # charge full
              {"id": 615, "rects": [[0, 0, 64, 64, "#ff000030"]]},        # alert overlay
              {"id": 616, "rects": [[0, 0, 64, 64, "#40a0ff30"]]},        # charge-full overlay
              {"id": 617, "rects": [[0, 0, 64, 64, "#ffe04030"]]},        # flag overlay
              {"id": 618, "rects": [[0, 0, 1024, 32, "#0b1020ff"]]},      # filler bar: long enough to stand upright along a side
              {"id": 670, "rects": [[-136, -136, 136, 136, "#ffffff30"]]},  # stick base
              {"id": 671, "rects": [[-56, -56, 56, 56, "#ffffffa0"]]},      # move knob
              {"id": 672, "rects": [[-56, -56, 56, 56, "#ff6040c0"]]},      # attack knob
              {"id": 673, "rects": [[-56, -56, 56, 56, "#ffd040d0"]]},      # super knob
              {"id": 674, "rects": [[-8, -8, 8, 8, "#ffffffff"]]},          # knob markers
              {"id": 675, "rects": [[-40, -40, 40, 40, "#40c0a0e0"]]},      # gadget button
              {"id": 676, "rects": [[-40, 30, 40, 40, "#00000090"]]},       # gadget cooldown strip
              {"id": 1650, "rects": [[-22, -22, 22, 22, "#f8e060ff"]]},     # gadget icon (spark)
              {"id": 1651, "rects": [[-24, -24, 24, 24, "#00000000"]]},     # gadget icon place
              {"id": 690, "rects": [[0, 0, 200, 24, "#202838d0"]]},         # bar back
              {"id": 691, "rects": [[2, 2, 198, 22, "#4080e0ff"]]},         # local-colour fill
              {"id": 692, "rects": [[2, 2, 198, 22, "#e04040ff"]]},         # other-colour fill
              {"id": 693, "rects": [[0, 0, 10, 10, "#f0f0f0ff"]]},          # mode mark
              {"id": 694, "rects": [[-120, 0, 120, 30, "#10182890"]]},      # centred mode panel
              {"id": 695, "rects": [[-240, 0, 0, 30, "#10182890"]]},        # right-hung mode panel
              {"id": 696, "rects": [[-100, -100, 100, 100, "#203050a0"]]},  # super meter ring
              {"id": 697, "rects": [[-90, -90, 90, 90, "#f0c040c0"]]},      # super meter fill
              {"id": 698, "rects": [[-110, -110, 110, 110, "#fff0a060"]]},  # super meter glow
              {"id": 699, "rects": [[-30, -130, 30, -100, "#8040c0e0"]]},   # a character kind's panel
              {"id": 735, "rects": [[-60, -28, 60, 0, "#404860e0"]]},       # a bottom button
              {"id": 737, "rects": [[-12, -24, 12, 0, "#ffe040ff"]]},       # objective pointer (tip up)
              {"id": 738, "rects": [[-12, -24, 12, 0, "#40e0ffff"]]},       # the second objective pointer
              {"id": 1830, "rects": [[0, 0, 160, 40, "#305080d0"]]},        # the left solo panel
              {"id": 1831, "rects": [[0, 0, 200, 40, "#3060c0d0"]]},        # a duel panel (left)
              {"id": 1838, "rects": [[-200, 0, 0, 40, "#c03030d0"]]},       # a duel panel (right)
              {"id": 1832, "rects": [[0, 0, 60, 26, "#10182890"]]},         # a counter
              {"id": 860, "rects": [[-150, -150, 150, 150, "#ffffff40"]]},  # layout editing: the selected control's mark
              {"id": 869, "rects": [[-60, 96, 60, 120, "#ffffffa0"]]},      # super meter: the "hold to aim" hint
              {"id": 871, "rects": [[-20, -20, 20, 20, "#ffffff60"]]},     # the move stick's aim marker
              {"id": 873, "rects": [[-14, -3, 14, 3, "#ff2626ff"], [-3, -14, 3, 14, "#ff2626ff"]]},  # the target marker
              {"id": 961, "rects": [[0, 0, 80, 4, "#ffffffff"]]},           # kill banner: a side's colour strip
              {"id": 1860, "rects": [[0, 0, 220, 4, "#ffe040ff"]]},         # team panel: the lead marker
              {"id": 1861, "rects": [[0, 0, 56, 30, "#10182890"]]},         # team panel: the value box
              {"id": 1862, "rects": [[0, 0, 12, 12, "#ffd040ff"]]},         # team panel: the flag marker
              {"id": 1863, "rects": [[0, 0, 140, 6, "#40e0a0ff"]]},         # team panel: the score bar
              {"id": 963, "rects": [[0, 0, 12, 12, "#ffffffff"]]},          # kill banner: a team badge
              *[{"id": 980 + i, "rects": [[0, 0, 16, 16, colour]]}             # kill banner: a character's icon
                for i, colour in enumerate(("#4080e0ff", "#c0c0d0ff", "#c040e0ff", "#40c080ff", "#e0a040ff"))]]
    fields = [{"id": 620 + i, "text": ""} for i in range(10)] + [{"id": 619, "text": ""}] + \
             [{"id": 700 + i, "text": ""} for i in range(4)] + [{"id": 706, "text": ""}, {"id": 707, "text": ""}] + \
             [{"id": 1864 + i, "text": ""} for i in range(3)]  # the panels' value text, the message's title and side
    timelines = [
        clip(630, [{"id": 600}, {"id": 620, "name": "timer_text", "x": -40, "y": 8}]),          # timer_panel
        # the score message: its title, message and side clips, each with a "text" field; 8 frames played
        # once from the first for a new final countdown, else held at the last
        clip(1875, [{"id": 1865, "name": "text", "x": -140, "y": -24}]),
        clip(1876, [{"id": 621, "name": "text", "x": -140, "y": 4}]),
        clip(1877, [{"id": 1866, "name": "text", "x": -140, "y": 32}]),
        clip(631, [{"id": 601}, {"id": 1875, "name": "title"}, {"id": 1876, "name": "message"},
                   {"id": 1877, "name": "side"}], frames=8),                                     # score message
        clip(632, [{"id": 602}], frames=6),                                                      # connection
        # the kill banner: both sides' names on their colour strips, the value with its two markers, the two
        # team badges of game mode 9 (a badge clip and its child, a frame per team relation); 6 frames of
        # timeline played once the banner is in
        clip(960, [{"id": 961}]), clip(962, [{"id": 963}], frames=5), clip(964, [{"id": 963}, {"id": 962, "name": "badge_right", "x": 14}], frames=5),
        clip(965, [{"id": 674}]),
        clip(968, [{"id": 1800, "name": "marker_1"}, {"id": 1800, "name": "marker_2", "x": 14},
                   {"id": 1800, "name": "marker_3", "x": 28}], frames=4),                      # round markers
        # a round of game mode 20: a frame per result; a side panel's marker (a frame per state, with an
        # animation played once between its two labels), the three markers of a side and the side panel
        clip(1800, [{"id": 693}], frames=5, labels=["pending", "current", "won", "lost", "draw"]),
        clip(1801, [{"id": 693}], frames=4, labels=["rest", "play_start", "", "play_end"]),
        clip(1802, [{"id": 693}, {"id": 1801, "name": "anim"}], frames=5,
             labels=["alive", "out", "taken", "next", "open"]),
        clip(1803, [{"id": 1802, "name": "marker_1"}, {"id": 1802, "name": "marker_2", "x": 14},
                    {"id": 1802, "name": "marker_3", "x": 28}]),
        clip(1804, [{"id": 1803, "name": "round_holder_local"}, {"id": 1803, "name": "round_holder_other"}]),
        # the kill banners' character icons, one export per playable character (row name + "_kill_icon")
        *[clip(971 + i, [{"id": 980 + i}]) for i in range(len(KILL_ICON_CHARACTERS))],
        clip(970, []),                                                                           # an icon slot
        clip(633, [{"id": 605}, {"id": 960, "name": "killer_colour"}, {"id": 960, "name": "victim_colour", "x": 80},
                   {"id": 970, "name": "killer_icon", "x": -20}, {"id": 970, "name": "victim_icon", "x": 164},
                   {"id": 629, "name": "killer_text", "x": 4, "y": 2},
                   {"id": 619, "name": "victim_text", "x": 84, "y": 2},
                   {"id": 707, "name": "value_text", "x": 162, "y": 2},
                   {"id": 965, "name": "value_marker", "x": 156, "y": 12}, {"id": 965, "name": "no_value_marker", "x": 156, "y": 12},
                   {"id": 964, "name": "badge", "x": 150, "y": -14}], frames=6),                  # kill banner
        # the team panels' header: its mode icon, a frame per game-mode look (0 plain, 1 mode 5, 2 mode 16,
        # 3 mode 17, 4 mode 23, 5 mode 22)
        clip(966, [{"id": 693}], frames=6), clip(967, [{"id": 966, "name": "mode_icon", "x": 4, "y": 4}]),
        # the team panels' score parts: the lead marker, the value box with its value text, the state clip of
        # game modes 3, 5, 15, 16, 22 and 23 (frames normal, leading, leading in the last 15 s) holding a
        # value box and the flag marker, and the score bar of 11 frames (empty .. full)
        clip(1870, [{"id": 1860}]), clip(1871, [{"id": 1861}, {"id": 1864, "name": "value_text", "x": 4, "y": 4}]),
        clip(1872, [{"id": 1862}]),
        clip(1873, [{"id": 1871, "name": "value_box"}, {"id": 1872, "name": "flag_marker", "x": 60, "y": 8}],
             frames=3, labels=["normal", "leading", "closing"]),
        clip(1874, [{"id": 1863}], frames=11),
        clip(634, [{"id": 603}, {"id": 967, "name": "header"}, {"id": 633, "name": "kill_banner", "y": 60},
                   {"id": 1870, "name": "lead_marker", "y": 52}, {"id": 1871, "name": "value_box", "x": 150, "y": 10},
                   {"id": 1873, "name": "state_box", "x": 150, "y": 10},
                   {"id": 1874, "name": "score_bar", "x": 40, "y": 44}]),                          # left team panel
        clip(635, [{"id": 604}, {"id": 967, "name": "header", "x": -20}, {"id": 633, "name": "kill_banner", "x": -160, "y": 60},
                   {"id": 1870, "name": "lead_marker", "x": -220, "y": 52}, {"id": 1871, "name": "value_box", "x": -206, "y": 10},
                   {"id": 1873, "name": "state_box", "x": -206, "y": 10},
                   {"id": 1874, "name": "score_bar", "x": -180, "y": 44}]),                        # right team panel
        clip(636, [{"id": 607}], frames=8, labels=["rest"]),                                     # reward flash
        clip(637, [{"id": 606}, {"id": 622, "name": "text", "x": 6, "y": 4},
                   {"id": 636, "name": "flash", "x": 110}]),                                     # reward counter
        clip(638, [{"id": 637, "name": "reward_counter"}]),                                      # reward holder
        clip(639, [{"id": 608}, {"id": 623, "name": "hint_text", "x": -190, "y": -56}]),        # hint panel
        clip(640, [{"id": 609}, {"id": 625, "name": "text", "x": 10, "y": -22},                 # spectate label
                   {"id": 625, "name": "view_text", "x": 10, "y": -46}]),                        # and its view line
        # the game modes' panels: bars of two fills (local and other colour), the mode counter, the score
        # race, the area, survivor, objective-health, target and wave panels
        clip(720, [{"id": 691}], frames=20), clip(721, [{"id": 692}], frames=20), clip(722, [{"id": 693}]),
        clip(723, [{"id": 690}, {"id": 720, "name": "local_fill"}, {"id": 721, "name": "other_fill"},
                   {"id": 700, "name": "text", "x": 60, "y": 2}, {"id": 722, "name": "mode_17", "x": 4, "y": 28},
                   {"id": 722, "name": "mode_21", "x": 18, "y": 28}, {"id": 722, "name": "mode_26", "x": 32, "y": 28}]),
        clip(724, [{"id": 690}, {"id": 720, "name": "local_fill"}, {"id": 721, "name": "other_fill"},
                   {"id": 700, "name": "text", "x": 60, "y": 2},
                   {"id": 732, "name": "sub_panel", "x": 110, "y": 28}]),                        # objective bars
        clip(725, [{"id": 694}, {"id": 700, "name": "counter_text", "x": -110, "y": 4},
                   {"id": 701, "name": "counter_caption", "x": 10, "y": 4}], frames=2),          # mode counter
        clip(726, [{"id": 691}], frames=21), clip(727, [{"id": 692}], frames=21),
        # the race sides' state clips: behind or level, ahead, about to win
        clip(704, [{"id": 693}], frames=3, labels=["level", "ahead", "winning"]),
        clip(728, [{"id": 694}, {"id": 726, "name": "own_fill", "x": -100}, {"id": 727, "name": "other_fill", "x": 0},
                   {"id": 700, "name": "own_text", "x": -110, "y": 4},
                   {"id": 701, "name": "other_text", "x": 10, "y": 4},
                   {"id": 704, "name": "own_state", "x": -124, "y": 4},
                   {"id": 704, "name": "other_state", "x": 104, "y": 4}]),                       # race panel
        clip(729, [{"id": 702, "name": "text"}]),                                                # race text
        clip(730, [{"id": 691}], frames=101),
        clip(731, [{"id": 694}, {"id": 730, "name": "bar", "x": -100}, {"id": 700, "name": "text", "x": -110, "y": 4}]),
        clip(732, [{"id": 694}, {"id": 700, "name": "text", "x": -110, "y": 4}]),              # one-text panel
        clip(733, [{"id": 694}, {"id": 720, "name": "local_fill", "x": -100}, {"id": 721, "name": "other_fill", "x": -100},
                   {"id": 700, "name": "text", "x": -110, "y": 4},
                   {"id": 701, "name": "value_text", "x": 10, "y": 4}]),                         # objective health
        clip(734, [{"id": 695}, {"id": 700, "name": "text", "x": -230, "y": 4},
                   {"id": 701, "name": "text_2", "x": -110, "y": 4}]),                           # target panel
        # the super meter (also the super stick's base): the fill of 16 frames and its glow, the panels of
        # the character kinds 2, 7, 9 and 11 (11 with its gauge) and the special-state clip; a frame per label
        clip(741, [{"id": 697}], frames=16), clip(742, [{"id": 698}]), clip(743, [{"id": 741, "name": "meter"},
                                                                            {"id": 742, "name": "glow"}]),
        clip(744, [{"id": 693}], frames=10),
        clip(745, [{"id": 699}, {"id": 742, "name": "glow"}, {"id": 741, "name": "meter"}]),
        clip(746, [{"id": 699}, {"id": 742, "name": "glow"}, {"id": 741, "name": "meter"},
                   {"id": 744, "name": "gauge", "y": -140}]),
        clip(747, [{"id": 744, "name": "gauge", "x": 60, "y": -120}], frames=4),
        clip(870, [{"id": 869}]),                                                                # super meter hint
        clip(740, [{"id": 696}, {"id": 743, "name": "inner"}, {"id": 745, "name": "kind_2"}, {"id": 745, "name": "kind_7"},
                   {"id": 745, "name": "kind_9"}, {"id": 746, "name": "kind_11"}, {"id": 747, "name": "special_state"},
                   {"id": 870, "name": "edit_hint"}],
             frames=15, labels=[state + kind for kind in ("", "_kind2", "_kind7", "_kind9", "_kind11")
                                for state in ("charging", "full", "hold")]),
        clip(736, [{"id": 735}, {"id": 700, "name": "label", "x": -50, "y": -24}]),             # bottom button
        clip(748, [{"id": 737}], frames=3), clip(749, [{"id": 738}], frames=3),              # objective pointers
        clip(864, [{"id": 860}], frames=2),                                                      # edit marker
        clip(872, [{"id": 871}]),                                                                # aim marker
        clip(874, [{"id": 873}]),                                                                # target marker
        # the round modes' team portraits: a panel per side, its inner clip (labels plain / portraits) with
        # three slots, each a portrait placeholder and a frame of 3 frames; a portrait export per character
        # row past its tenth character (the short sample names share "team_portrait__face"). Ids 1620..1629.
        clip(1620, [{"id": 761}]), clip(1621, [{"id": 762}], frames=3),
        clip(1622, [{"id": 1620, "name": "portrait"}, {"id": 1621, "name": "frame"}]),
        clip(1623, [{"id": 1622, "name": "slot_%d" % n, "x": (n - 2) * 70} for n in (1, 2, 3)],
             frames=2, labels=["plain", "portraits"]),
        clip(1624, [{"id": 1623, "name": "inner"}]),
        clip(1625, [{"id": 765}]), clip(1626, [{"id": 766}]),
        # the side panels' stand-ins outside the team-panel modes (the solo panel, the duel panels of game
        # mode 0, each with an icon of 2 frames), the two objective counters of game mode 11 and the extra
        # counter panel. Ids 1830..1839.
        clip(1833, [{"id": 693}], frames=2),
        clip(1834, [{"id": 1830}, {"id": 1833, "name": "icon", "x": 8, "y": 8}]),
        clip(1835, [{"id": 1831}, {"id": 1833, "name": "icon", "x": 8, "y": 8}]),
        clip(1836, [{"id": 1838}, {"id": 1833, "name": "icon", "x": -18, "y": 8}]),
        clip(1837, [{"id": 1832}, {"id": 700, "name": "text", "x": 4, "y": 2}]),
        clip(641, [{"id": 630, "name": "timer_panel"}, {"id": 631, "name": "score_message_panel", "y": 120},
                   {"id": 632, "name": "connection_indicator", "x": 80, "y": 12},
                   {"id": 725, "name": "mode_counter_panel", "x": 190, "y": 8},
                   {"id": 728, "name": "race_panel_25", "y": 56}, {"id": 728, "name": "race_panel_28", "y": 56},
                   {"id": 728, "name": "race_panel_27", "y": 56}, {"id": 729, "name": "race_text_28", "y": 90},
                   {"id": 731, "name": "area_panel", "y": 56}, {"id": 732, "name": "survivor_countdown_panel", "y": 56},
                   {"id": 733, "name": "objective_health_bar", "x": 200, "y": 56},
                   {"id": 732, "name": "wave_countdown_panel", "y": 90},
                   {"id": 968, "name": "round_markers", "y": 48},
                   {"id": 1624, "name": "team_portraits_own", "x": -200, "y": 120},
                   {"id": 1624, "name": "team_portraits_other", "x": 200, "y": 120},
                   {"id": 1804, "name": "round_side_local", "x": -120, "y": 48},
                   {"id": 1804, "name": "round_side_other", "x": 80, "y": 48},
                   {"id": 1837, "name": "extra_counter_panel", "x": 140}]),                              # battle_hud_a2
        clip(642, [{"id": 634, "name": "left_team_panel", "x": 8, "y": 8},
                   {"id": 638, "name": "reward_holder", "x": 8, "y": 100},
                   {"id": 723, "name": "team_bar_left", "x": 8, "y": 140},
                   {"id": 724, "name": "objective_bar_left", "x": 8, "y": 140},
                   {"id": 1834, "name": "left_solo_panel", "x": 8, "y": 8},
                   {"id": 1835, "name": "left_duel_panel", "x": 8, "y": 8},
                   {"id": 1837, "name": "objective_counter_left", "x": 8, "y": 0}]),             # battle_hud_a7
        clip(643, [{"id": 635, "name": "right_team_panel", "x": -8, "y": 8},
                   {"id": 723, "name": "team_bar_right", "x": -208, "y": 140},
                   {"id": 724, "name": "objective_bar_right", "x": -208, "y": 140},
                   {"id": 724, "name": "target_bar_right", "x": -208, "y": 140},
                   {"id": 734, "name": "target_panel", "x": -8, "y": 172},
                   {"id": 1836, "name": "right_duel_panel", "x": -8, "y": 8},
                   {"id": 1837, "name": "objective_counter_right", "x": -68, "y": 0}]),          # battle_hud_a8
        clip(644, [{"id": 639, "name": "hint_panel", "y": -40},
                   {"id": 624, "name": "hint_text_2", "x": -190, "y": -124},
                   {"id": 626, "name": "info_text", "x": -190, "y": -20},
                   {"id": 624, "name": "location_name", "x": -190, "y": -150},
                   {"id": 624, "name": "location_detail", "x": -190, "y": -176},
                   {"id": 736, "name": "edit_layout_button", "x": -70}, {"id": 736, "name": "exit_button", "x": 70}]),  # battle_hud_a3
        clip(759, [{"id": 706, "name": "text", "x": -180, "y": -60}, {"id": 736, "name": "account_button", "x": -120}]),
        clip(645, [{"id": 640, "name": "spectate_label", "x": -8, "y": -8},
                   {"id": 759, "name": "account_panel", "x": -8, "y": -48}]),                  # battle_hud_corner_a4
        clip(646, [{"id": 610}, {"id": 627, "name": "text", "x": -150, "y": -14}]),             # status panel
        clip(647, [{"id": 611}, {"id": 628, "name": "text", "x": -220, "y": -16}],
             frames=3, labels=["victory", "defeat", "draw"]),                                    # result banner
        clip(648, [{"id": 613}], frames=11),                                                     # charge fill
        clip(649, [{"id": 614}]),                                                                # charge full
        clip(650, [{"id": 612}, {"id": 649, "name": "full"}, {"id": 648, "name": "fill"},
                   {"id": 620, "name": "text", "x": -30, "y": -140}],
             frames=2, labels=["charging", "ready"]),                                            # charge gauge
        clip(651, [{"id": 615}]), clip(652, [{"id": 616}]), clip(653, [{"id": 617}]),          # overlays
        clip(654, [{"id": 618}]),                                                                # filler bar
        clip(680, [{"id": 670}], frames=2),                                                      # stick base
        clip(681, [{"id": 671}], frames=2),                                                      # move knob
        clip(682, [{"id": 672}, {"id": 674, "name": "knob_marker", "y": -64}], frames=2),        # attack knob
        clip(683, [{"id": 673}, {"id": 674, "name": "local_marker", "y": -64}], frames=2),       # super knob
        clip(684, [{"id": 676}], frames=10),                                                     # gadget cooldown
        clip(685, [{"id": 674}, {"id": 620, "name": "text", "x": -10, "y": -12}], frames=4),      # gadget charges
        clip(687, [{"id": 674}], frames=6),                                                      # gadget ready flash
        clip(688, [{"id": 676}], frames=10),                                                     # gadget fill
        clip(686, [{"id": 675}, {"id": 684, "name": "cooldown"},
                   {"id": 685, "name": "charges", "x": 28, "y": -28},
                   {"id": 687, "name": "ready"}, {"id": 688, "name": "fill", "y": -70},
                   {"id": 1653, "name": "icon"}]),                                             # gadget button
        clip(1652, [{"id": 1650}]),                                                              # gadget icon
        clip(1653, [{"id": 1651}]),                                                              # gadget icon place
    ]
    exports = [("battle_hud_a2", 641), ("battle_hud_a7", 642), ("battle_hud_a8", 643), ("battle_hud_a3", 644),
               ("battle_hud_corner_a4", 645), ("battle_status_panel", 646), ("battle_result_banner", 647),
               ("battle_charge_gauge", 650), ("battle_alert", 651), ("battle_charge_full", 652),
               ("battle_local_flag", 653), ("battle_filler_bar", 654),
               ("battle_move_stick_base", 680), ("battle_move_stick_knob", 681),
               ("battle_attack_stick_base", 680), ("battle_attack_stick_knob", 682),
               ("battle_super_stick_knob", 683), ("battle_gadget_button", 686), ("battle_gadget_icon_spark", 1652),
               ("battle_super_meter", 740),
               ("battle_pointer", 748), ("battle_pointer_5", 748), ("battle_pointer_9", 748),
               ("battle_pointer_16", 748), ("battle_pointer_21", 748), ("battle_pointer_22", 748),
               ("battle_pointer_23", 748), ("battle_pointer_27", 748), ("battle_pointer_28", 748),
               ("battle_pointer_29", 748), ("battle_pointer_16_second", 749), ("battle_pointer_29_second", 749), *[(name + "_kill_icon", 971 + i) for i, name in enumerate(KILL_ICON_CHARACTERS)],
               ("battle_edit_marker", 864), ("team_portrait__face", 1625), ("team_portrait_character_face", 1626),
               ("battle_aim_marker", 872), ("battle_target_marker", 874)]
    # A watched replay's seek panels (ids 1500..1549): the forward panel (hung from the bottom right) with
    # its +10 s and +30 s buttons, the back panel (from the bottom left) with -10 s and -30 s, and the
    # progress panel (from the bottom middle): the bar's frame, the bar of the played share (as wide as the
    # frame, centred) and a marker the screen hides.
    shapes += [{"id": 1500, "rects": [[-40, -28, 40, 0, "#384058e0"]]},       # a seek button
               {"id": 1501, "rects": [[-200, -14, 200, 0, "#10182890"]]},     # the progress bar's frame
               {"id": 1502, "rects": [[-200, -12, 200, -2, "#e0c040ff"]]},    # the progress bar
               {"id": 1503, "rects": [[-4, -18, 4, 4, "#ffffffff"]]}]         # the progress marker
    fields += [{"id": 1504 + i, "text": ""} for i in range(4)]
    timelines += [clip(1510 + i, [{"id": 1500}, {"id": 1504 + i, "name": "label", "x": -30, "y": -24}])
                  for i in range(4)]
    timelines += [clip(1520, [{"id": 1510, "name": "seek_forward_short", "x": -150, "y": -60},
                              {"id": 1511, "name": "seek_forward_long", "x": -60, "y": -60}]),
                  clip(1521, [{"id": 1512, "name": "seek_back_short", "x": 150, "y": -60},
                              {"id": 1513, "name": "seek_back_long", "x": 60, "y": -60}]),
                  clip(1522, [{"id": 1501}]), clip(1523, [{"id": 1502}]), clip(1524, [{"id": 1503}]),
                  clip(1525, [{"id": 1522, "name": "bar_frame", "y": -40}, {"id": 1523, "name": "bar", "y": -40},
                              {"id": 1524, "name": "seek_marker", "y": -40}])]
    exports += [("battle_seek_forward", 1520), ("battle_seek_back", 1521), ("battle_seek_progress", 1525)]
    intro = battle_intro_clips(clip)
    shapes, fields, timelines, exports = shapes + intro[0], fields + intro[1], timelines + intro[2], exports + intro[3]
    layout = {"shapes": shapes, "textFields": fields, "timelines": timelines,
              "exports": [{"name": name, "id": i} for name, i in exports]}
    warning = {"shapes": [{"id": 660, "rects": [[-200, -40, 200, 40, "#c03030e0"]]}],
               "textFields": [{"id": 661, "text": ""}],
               "timelines": [clip(662, [{"id": 660}, {"id": 661, "name": "text", "x": -180, "y": -14}], frames=30)],
               "exports": [{"name": "battle_idle_warning", "id": 662}]}
    return layout, warning


# The intro panel (battle_intro): the side groups side_a (lists list_a1..a3) and side_b (list_b1..b6),
# each with its single_portrait (a "name" field); a list's slots portrait_n, marker_n and name_n (n = 1..3);
# the separator, the mode's title and description, the notes and their count, two captions, two effect
# anchors, the modifier strip (strip_back, strip_label) with its caption and a hidden hint text. Portraits
# are "intro_portrait_" + a character row's name from its eleventh character on (the sample rows' short
# names give the bare "intro_portrait_"); modifier icons are "intro_modifier_<id>" (ids 1..14 and 16..20:
# 15 has none, its entry stays empty). Two ribbons, region_banner and region_footer, each hold the three
# variants variant_a, variant_b and variant_other of which the screen shows one by the selected language
# row. Ids 760..799.
text("TID_INTRO_CAPTION_SOLO", "Every player for themselves", "Jeder für sich", "Chacun pour soi")
text("TID_INTRO_CAPTION_SIEGE", "Defend the base", "Verteidigt die Basis", "Défendez la base")
text("TID_INTRO_CAPTION_LAST_STAND", "Last stand", "Letztes Gefecht", "Dernier combat")
text("TID_INTRO_CAPTION_WAVES", "Hold off the waves", "Haltet die Wellen auf", "Repoussez les vagues")
text("TID_INTRO_VERSUS", "VS", "GEGEN", "CONTRE")
text("TID_INTRO_NOTES", "No trophies at stake", "Keine Trophäen im Spiel", "Aucun trophée en jeu")
text("TID_INTRO_NOTE_COUNT", "<N> left", "<N> übrig", "<N> restants")
text("TID_INTRO_MODE_HINT", "Tap to skip", "Tippen zum Überspringen", "Touchez pour passer")
text("TID_INTRO_MODIFIERS", "Modifiers", "Modifikatoren", "Modificateurs")
text("TID_LAYOUT_MIRROR", "Mirror", "Spiegeln", "Miroir")
text("TID_LAYOUT_MIRRORED", "Mirrored", "Gespiegelt", "En miroir")
text("TID_LAYOUT_EDIT_TITLE", "Drag the controls where you want them", "Zieh die Steuerung, wohin du willst", "Placez les commandes où vous voulez")
text("TID_LAYOUT_FINISH", "Done", "Fertig", "Terminé")
text("TID_LAYOUT_OPTION", "Fixed stick centre", "Feste Stickmitte", "Centre du stick fixe")
text("TID_LAYOUT_SIZE", "Size", "Größe", "Taille")
text("TID_LAYOUT_RESET", "Reset", "Zurücksetzen", "Réinitialiser")
text("TID_INTRO_MODE_TITLE_MODIFIER_15", "Reward Rush", "Belohnungsjagd", "Ruée aux récompenses")


text("TID_RESULT_VICTORY", "Victory", "Sieg", "Victoire")
text("TID_RESULT_DEFEAT", "Defeat", "Niederlage", "Défaite")
text("TID_RESULT_DRAW", "Draw", "Unentschieden", "Égalité")
text("TID_RESULT_LEAVE", "Exit", "Verlassen", "Quitter")
text("TID_RESULT_HOME", "Home", "Startseite", "Accueil")
text("TID_RESULT_CONTINUE", "Continue", "Weiter", "Continuer")
text("TID_RESULT_CONTINUE_WAIT", "Watch next", "Nächstes ansehen", "Regarder la suite")
text("TID_RESULT_CONTINUE_LEAVE", "Exit", "Verlassen", "Quitter")
text("TID_RESULT_FIRST", "First place!", "Erster Platz!", "Première place !")
text("TID_RESULT_TOP", "Top of the arena!", "Spitze der Arena!", "Au sommet de l'arène !")
text("TID_RESULT_PLACE", "Place %d", "Platz %d", "Place %d")
text("TID_RESULT_STAGE_LOST", "Stage %d lost", "Stufe %d verloren", "Étape %d perdue")
text("TID_RESULT_STAGE_WON", "<STAGE> cleared", "<STAGE> geschafft", "<STAGE> réussie")
text("TID_RESULT_OFFER", "Play again", "Nochmal spielen", "Rejouer")
text("TID_RESULT_INFO_TITLE", "This battle", "Dieser Kampf", "Ce combat")
text("TID_RESULT_INFO_COUNT", "shown", "gezeigt", "affichés")
text("TID_RESULT_OFFER_CAPTION", "With the same group", "Mit derselben Gruppe", "Avec le même groupe")
text("TID_RESULT_PLAYER_CONFIRM_TITLE", "<NAME>", "<NAME>", "<NAME>")
text("TID_RESULT_PLAYER_CONFIRM_TEXT", "Confirm for <NAME> in this battle?", "Für <NAME> in diesem Kampf bestätigen?",
     "Confirmer pour <NAME> dans ce combat ?")
text("TID_RESULT_PLAYER_CONFIRM_OK", "Confirm", "Bestätigen", "Confirmer")
text("TID_RESULT_PLAYER_CONFIRM_CANCEL", "Cancel", "Abbrechen", "Annuler")
text("TID_RESULT_OFFER_TIME", "<TIME> left", "Noch <TIME>", "Encore <TIME>")
# the result layouts: a marked player's badge
text("TID_RESULT_MARK", "Star player", "Bester Spieler", "Meilleur joueur")
text("TID_RESULT_BONUS", "Group bonus", "Gruppenbonus", "Bonus de groupe")
# the result rows' level caption; the result header's event state and companion texts
text("TID_RESULT_LEVEL", "Level", "Stufe", "Niveau")
text("TID_STATE_ON", "On", "An", "Activé")
text("TID_STATE_OFF", "Off", "Aus", "Désactivé")
text("TID_RESULT_COMPANION_CAPTION", "Played with", "Gespielt mit", "Joué avec")
text("TID_RESULT_COMPANION_TEXT", "A battle with <NAME>", "Ein Kampf mit <NAME>", "Un combat avec <NAME>")
# the result's reward lines: the page bar's counts, the new-item and unlock texts
text("TID_RESULT_LINES_DONE", "<COUNT> done", "<COUNT> erledigt", "<COUNT> terminés")
text("TID_RESULT_LINES_OPEN", "<COUNT> open", "<COUNT> offen", "<COUNT> en cours")
text("TID_RESULT_NEW_ITEM", "New!", "Neu!", "Nouveau !")
text("TID_RESULT_UNLOCKED", "Unlocked", "Freigeschaltet", "Débloqué")
text("TID_RESULT_EVENT_VALUE", "<VALUE> points", "<VALUE> Punkte", "<VALUE> points")
text("TID_RESULT_EVENT_NO_LOSS", "No loss yet", "Noch keine Niederlage", "Aucune défaite")
text("TID_RESULT_EVENT_LAST_CHANCE", "One more loss ends it", "Noch eine Niederlage beendet es", "Une défaite de plus y met fin")
text("TID_RESULT_EVENT_GOAL", "Goal: <COUNT>", "Ziel: <COUNT>", "Objectif : <COUNT>")
text("TID_RESULT_EVENT_TIME", "<TIME> s left", "Noch <TIME> s", "Encore <TIME> s")
text("TID_RESULT_EVENT_VARIANT", "Round <COUNT>", "Runde <COUNT>", "Manche <COUNT>")
# the event reward section (screens/panels/ResultSection.h)
text("TID_RESULT_EVENT_REWARD_NEXT", "Next level", "Nächste Stufe", "Niveau suivant")
text("TID_RESULT_EVENT_REWARD_DONE", "Level reached", "Stufe erreicht", "Niveau atteint")
text("TID_RESULT_EVENT_REWARD_HINT", "Keep going for the reward", "Weiter für die Belohnung", "Continuez pour la récompense")
# the reward stage of the result popup (screens/panels/ResultRewardStage.h)
text("TID_RESULT_AMOUNT", "Battle points", "Kampfpunkte", "Points de combat")
text("TID_RESULT_EXTRA", "Streak", "Serie", "Série")
text("TID_RESULT_VALUE_LINE", "Bonus points", "Bonuspunkte", "Points bonus")
text("TID_RESULT_BONUS_LINE", "Extra reward", "Extrabelohnung", "Récompense en plus")
text("TID_RESULT_BONUS_TOTAL", "Your total", "Deine Summe", "Votre total")
text("TID_RESULT_EVENT_DRAW", "A draw: try again", "Unentschieden: nochmal", "Match nul : réessayez")
text("TID_RESULT_EVENT_REWARD", "Win <COUNT> more", "Noch <COUNT> Siege", "Encore <COUNT> victoires")
text("TID_RESULT_MARKS_LOST_NOTE", "All lives are gone", "Alle Leben sind weg", "Plus de vies")
text("TID_RESULT_MARKS_LOST", "Event over", "Event vorbei", "Événement terminé")
text("TID_RESULT_MARKS", "Lives", "Leben", "Vies")
text("TID_RESULT_MARKS_0", "A life lost", "Ein Leben verloren", "Une vie perdue")
text("TID_RESULT_MARKS_1", "Two lives lost", "Zwei Leben verloren", "Deux vies perdues")
text("TID_RESULT_MARKS_2", "Last life", "Letztes Leben", "Dernière vie")
text("TID_RESULT_TALLIES", "This battle brought", "Dieser Kampf brachte", "Ce combat a apporté")
text("TID_RESULT_TALLY_HEADER", "Points", "Punkte", "Points")
text("TID_RESULT_TALLY_REWARD", "Rewarded", "Belohnt", "Récompensé")
text("TID_RESULT_TALLY_FURTHER", "Further", "Weitere", "En plus")
text("TID_RESULT_TALLY_TRANSFER", "Moved over", "Übertragen", "Transféré")
text("TID_RESULT_TALLY_FINAL", "Final", "Endstand", "Final")
text("TID_RESULT_TALLY_TOTAL", "Total", "Summe", "Total")
text("TID_RESULT_TALLY_WIN", "Victory", "Sieg", "Victoire")
text("TID_RESULT_TALLY_LOW", "Defeat", "Niederlage", "Défaite")
text("TID_RESULT_TALLY_OTHER", "Battle", "Kampf", "Combat")
text("TID_RESULT_TALLY_PLACED", "Your place", "Dein Platz", "Votre place")
# The list wait panel (app/ListWaitPanel.h) and the level range's top level (ui/DataPattern.h).
text("TID_LIST_WATCH_WAITING", "Updating the list...", "Liste wird aktualisiert...", "Mise à jour de la liste...")
text("TID_BUTTON_CANCEL", "Cancel", "Abbrechen", "Annuler")
text("TID_LEVEL_TOP", "Top level", "Höchste Stufe", "Niveau maximal")
# The list wait panel's backdrop (an export of the main UI file), and the icon row the level range's top
# level text shows inline (table 46).
export("waiting_backdrop")
# The numbered level texts of a level clip (ui/PanelOperations.h, fillLevelTexts).
text("TID_LEVEL_REACHED", "Level <LEVEL> reached", "Stufe <LEVEL> erreicht", "Niveau <LEVEL> atteint")
text("TID_LEVEL_NEXT", "Next: level <LEVEL>", "Als Nächstes: Stufe <LEVEL>", "Ensuite : niveau <LEVEL>")
TABLES[46][1].append(("level_top_icon", {"HexValues": ["FFD700"], "Int1": 1}))
# The group chat panel (app/ChatPanels.h) while the group's chat is switched off.
text("TID_GROUP_CHAT_DISABLED", "The group chat is switched off.", "Der Gruppenchat ist ausgeschaltet.", "Le chat de groupe est désactivé.")
# The chat panels' builds (app/ChatPanelBuild.cpp): the group bar's room button and the room bar's title.
text("TID_GROUP_CHAT_ROOM", "Room", "Raum", "Salon")
text("TID_ROOM_CHAT_TITLE", "Room chat", "Raum-Chat", "Chat du salon")
# The room chat's notices (app/StreamList.h, TID_ROOM_NOTICE_<code>): a member joined or left the room.
text("TID_ROOM_NOTICE_114", "A player joined the room.", "Ein Spieler ist dem Raum beigetreten.", "Un joueur a rejoint le salon.")
text("TID_ROOM_NOTICE_115", "A player left the room.", "Ein Spieler hat den Raum verlassen.", "Un joueur a quitté le salon.")
# The stream cards (app/StreamCards.h): the age text, the own sender, the event notices by code, the join
# request's parts and results, the character's target, the invitation by its number and its refusal.
text("TID_TIME_ONE_VALUE", "<A>", "<A>", "<A>")
text("TID_TIME_TWO_VALUES", "<A> <B>", "<A> <B>", "<A> <B>")
text("TID_STREAM_AGE", "<TIME> ago", "vor <TIME>", "il y a <TIME>")
text("TID_STREAM_SENDER_SELF", "You", "Du", "Vous")
text("TID_STREAM_EVENT_1", "<SENDER> joined the group.", "<SENDER> ist der Gruppe beigetreten.", "<SENDER> a rejoint le groupe.")
text("TID_STREAM_EVENT_2", "<SENDER> left the group.", "<SENDER> hat die Gruppe verlassen.", "<SENDER> a quitté le groupe.")
text("TID_STREAM_EVENT_3", "<SENDER> promoted <TARGET>.", "<SENDER> hat <TARGET> befördert.", "<SENDER> a promu <TARGET>.")
text("TID_STREAM_JOIN_TITLE", "asks to join the group", "möchte der Gruppe beitreten", "demande à rejoindre le groupe")
text("TID_STREAM_JOIN_ACCEPT", "Accept", "Annehmen", "Accepter")
text("TID_STREAM_JOIN_DECLINE", "Decline", "Ablehnen", "Refuser")
text("TID_STREAM_JOIN_ACCEPTED", "Accepted by <NAME>", "Angenommen von <NAME>", "Accepté par <NAME>")
text("TID_STREAM_JOIN_DECLINED", "Declined by <NAME>", "Abgelehnt von <NAME>", "Refusé par <NAME>")
text("TID_STREAM_JOIN_NOT_ALLOWED", "Your role may not answer join requests.", "Deine Rolle darf Beitrittsanfragen nicht beantworten.", "Votre rôle ne permet pas de répondre aux demandes.")
text("TID_STREAM_JOIN_NOT_HOME", "Join requests are answered at home.", "Beitrittsanfragen werden daheim beantwortet.", "Les demandes se traitent à la maison.")
text("TID_STREAM_TARGET_SELF", "to you", "an dich", "pour vous")
text("TID_STREAM_TARGET", "to <NAME>", "an <NAME>", "pour <NAME>")
text("TID_STREAM_INVITE_1", "Join my room!", "Komm in meinen Raum!", "Rejoins mon salon !")
text("TID_STREAM_INVITE_JOIN", "Join", "Beitreten", "Rejoindre")
text("TID_STREAM_INVITE_IN_ROOM", "You are already in a room.", "Du bist schon in einem Raum.", "Vous êtes déjà dans un salon.")
text("TID_STREAM_REWARD", "shared a reward", "hat eine Belohnung geteilt", "a partagé une récompense")
text("TID_ROLE_LEADER", "Leader", "Anführer", "Chef")
text("TID_ROLE_ELDER", "Elder", "Ältester", "Aîné")
text("TID_STREAM_REWARD_ENTRY", "an event entry", "ein Eventeintrag", "une entrée d'événement")
text("TID_STREAM_REWARD_EVENT_TITLE", "Event tickets", "Eventtickets", "Tickets d'événement")
text("TID_STREAM_REWARD_EVENT_A", "for the next event", "für das nächste Event", "pour le prochain événement")
text("TID_STREAM_REWARD_EVENT_B", "from a group mate", "von einem Gruppenmitglied", "d'un membre du groupe")
text("TID_STREAM_REWARD_EVENT_COUNT", "x1", "x1", "x1")
text("TID_STREAM_REWARD_POINTS", "Points", "Punkte", "Points")
text("TID_STREAM_REWARD_POINTS_COUNT", "+1", "+1", "+1")
text("TID_STREAM_REWARD_TOKENS", "Tokens", "Marken", "Jetons")
text("TID_STREAM_REWARD_TOKENS_COUNT", "+1", "+1", "+1")
text("TID_STREAM_REWARD_ITEM", "A new arena", "Eine neue Arena", "Une nouvelle arène")
text("TID_STREAM_REWARD_MARKER", "New", "Neu", "Nouveau")
# The chat panels' badges, title, refusals, the room's info bubble and the reconnection countdown
# (app/ChatPanels.h).
text("TID_GROUP_CHAT_BADGE", "<COUNT>", "<COUNT>", "<COUNT>")
text("TID_ROOM_CHAT_BADGE", "<COUNT>", "<COUNT>", "<COUNT>")
text("TID_GROUP_CHAT_TITLE", "Group: <MEMBERS> members, <SECOND> online", "Gruppe: <MEMBERS> Mitglieder, <SECOND> online", "Groupe : <MEMBERS> membres, <SECOND> en ligne")
text("TID_GROUP_CHAT_NOT_ALLOWED", "Your role in the group may not chat.", "Deine Rolle in der Gruppe darf nicht chatten.", "Votre rôle dans le groupe ne permet pas de discuter.")
text("TID_GROUP_ACTION_NOT_ALLOWED", "Your role in the group may not do that.", "Deine Rolle in der Gruppe darf das nicht.", "Votre rôle dans le groupe ne le permet pas.")
text("TID_ROOM_INFO", "Chat with the players of your room.", "Chatte mit den Spielern deines Raums.", "Discutez avec les joueurs de votre salle.")
text("TID_ROOM_INFO_ALT", "Your room's chat: plan the next battle.", "Der Chat deines Raums: plant den nächsten Kampf.", "Le chat de votre salle : préparez le prochain combat.")
text("TID_ROOM_INFO_GUEST", "A guest is in your room: keep the chat friendly.", "Ein Gast ist in deinem Raum: bleibt freundlich.", "Un invité est dans votre salle : restez aimables.")
text("TID_CONNECTION_COUNTDOWN_4", "Connecting again in <TIME>", "Neue Verbindung in <TIME>", "Nouvelle connexion dans <TIME>")


def battle_intro_clips(clip):
    shapes = [{"id": 760, "rects": [[-320, -170, 320, 190, "#101828e0"]]},   # panel
              {"id": 761, "rects": [[-30, -30, 30, 30, "#30384880"]]},      # empty portrait slot
              {"id": 762, "rects": [[-34, 30, 34, 34, "#f0d040ff"]]},       # slot marker
              {"id": 763, "rects": [[-3, -70, 3, 70, "#f0f0f0c0"]]},        # separator
              {"id": 764, "rects": [[-140, -34, 140, 34, "#20283880"]]},    # modifier strip back
              {"id": 765, "rects": [[-28, -28, 28, 28, "#c08040ff"]]},      # a character's portrait
              {"id": 766, "rects": [[-30, -30, 30, 30, "#60c0f0ff"]]},      # a modifier icon
              {"id": 767, "rects": [[-3, -3, 3, 3, "#ffffff40"]]},          # anchor dot
              {"id": 796, "rects": [[-60, -12, 60, 12, "#f0f0f060"]]}]      # a variant's ribbon
    fields = [{"id": 770 + i, "text": ""} for i in range(5)]
    slots = []
    for n in (1, 2, 3):
        x = (n - 2) * 80
        slots += [{"id": 780, "name": "portrait_%d" % n, "x": x}, {"id": 781, "name": "marker_%d" % n, "x": x},
                  {"id": 770, "name": "name_%d" % n, "x": x - 36, "y": 38}]
    lists_a = [{"id": 782, "name": "list_a%d" % n, "y": (n - 1) * 90 - 60} for n in (1, 2, 3)]
    lists_b = [{"id": 782, "name": "list_b%d" % n, "y": ((n - 1) % 3) * 90 - 60} for n in range(1, 7)]
    timelines = [
        clip(780, [{"id": 761}]), clip(781, [{"id": 762}]), clip(782, slots),
        clip(783, [{"id": 761}, {"id": 770, "name": "name", "x": -36, "y": 38}]),
        clip(784, lists_a + [{"id": 783, "name": "single_portrait", "x": -100, "y": 0}]),
        clip(785, lists_b + [{"id": 783, "name": "single_portrait", "x": 100, "y": 0}]),
        clip(786, [{"id": 767}, {"id": 774, "name": "text", "x": -100}]),
        clip(787, [{"id": 767}, {"id": 774, "name": "text", "x": -40}]),
        clip(789, [{"id": 764}]), clip(790, [{"id": 767}]), clip(792, [{"id": 763}]),
        clip(798, [{"id": 796}]),
        clip(797, [{"id": 798, "name": "variant_a"}, {"id": 798, "name": "variant_b"},
                   {"id": 798, "name": "variant_other"}]),
        clip(788, [{"id": 789, "name": "strip_back"}, {"id": 774, "name": "strip_label", "x": -60, "y": -30}]),
        # The intro panel: 144 frames over the intro's 6 s, the fight call at the "fight" label.
        clip(791, frames=144, labels=[""] * 120 + ["fight"], children=[{"id": 760}, {"id": 784, "name": "side_a", "x": -160}, {"id": 785, "name": "side_b", "x": 160},
                   {"id": 792, "name": "separator"}, {"id": 771, "name": "title_text", "x": -150, "y": -160},
                   {"id": 772, "name": "description_text", "x": -150, "y": -130},
                   {"id": 786, "name": "notes", "y": 110}, {"id": 790, "name": "notes_marker", "x": -120, "y": 110},
                   {"id": 787, "name": "count", "x": 150, "y": 110},
                   {"id": 773, "name": "caption_text", "x": -100, "y": 0},
                   {"id": 773, "name": "caption_text_2", "x": -20, "y": -100},
                   {"id": 790, "name": "effect_anchor_1", "x": -160, "y": -100},
                   {"id": 790, "name": "effect_anchor_2", "x": 160, "y": -100},
                   {"id": 788, "name": "modifier_strip", "y": 150},
                   {"id": 773, "name": "modifier_caption", "x": -60, "y": 125},
                   {"id": 774, "name": "mode_hint_text", "x": -60, "y": 170},
                   {"id": 797, "name": "region_banner", "y": -190},
                   {"id": 797, "name": "region_footer", "y": 190}]),
        clip(793, [{"id": 765}]), clip(794, [{"id": 766}]),
    ]
    # The alternative intro (battle_intro_sequence): 111 frames played over 9.2 s, the swish at frame 30 and
    # the fight call at frame 60; its two companions follow its frames, the side clip runs its own 72 frames
    # near the end; two model holders and the glow's anchor. Ids 1600..1609.
    shapes += [{"id": 1600, "rects": [[-512, -288, 512, 288, "#0a1020d0"]]},  # backdrop
               {"id": 1601, "rects": [[0, 0, 1024, 40, "#f0c04060"]]},        # companion stripe
               {"id": 1602, "rects": [[-200, -120, 0, 0, "#3050a0d0"]]},      # side panel
               {"id": 1603, "rects": [[-60, -90, 60, 90, "#ffffff20"]]}]      # model holder
    sequence_labels = [""] * 30 + ["swish"] + [""] * 29 + ["fight"]
    timelines += [clip(1604, [{"id": 1601}], frames=111), clip(1605, [{"id": 1601, "y": 536}], frames=111),
                  clip(1606, [{"id": 1602}], frames=72), clip(1607, [{"id": 1603}]),
                  clip(795, [{"id": 1600}, {"id": 1604, "name": "companion_back"},
                             {"id": 1605, "name": "companion_front"}, {"id": 1606, "name": "side_clip"},
                             {"id": 1607, "name": "model_holder_1", "x": -200}, {"id": 1607, "name": "model_holder_2", "x": 200},
                             {"id": 790, "name": "effect_anchor", "y": -160}],
                       frames=111, labels=sequence_labels)]
    # The battle result popup (battle_result_popup): its back, the outcome title, the arena and the players'
    # list, two leave buttons and the continue button (a label each). Ids 1610..1619.
    shapes += [{"id": 1610, "rects": [[-300, -200, 300, 200, "#141c30f0"]]},  # popup back
               {"id": 1611, "rects": [[-80, -24, 80, 24, "#40a060e0"]]}]      # leave button face
    fields += [{"id": 1612 + i, "text": ""} for i in range(4)]
    # The play-again offer of the result popup: the offer button (frames "ready" / "sent", its label, a
    # caption and the countdown), the three slots of the group (a player's look by the answer) in their
    # holder with the marker whose width re-centres two slots, and the details toggle. Ids 1660..1669.
    shapes += [{"id": 1660, "rects": [[-90, -22, 90, 22, "#d08030e0"]]},   # offer / details button face
               {"id": 1662, "rects": [[-36, -36, 36, 36, "#304060e0"]]},   # slot back
               {"id": 1663, "rects": [[0, -4, 60, 4, "#ffffff30"]]},       # slot marker (60 wide)
               {"id": 1696, "rects": [[-16, -24, 16, 16, "#e0c080ff"]]},   # a character's look in a slot
               {"id": 1697, "rects": [[-28, -4, 28, 4, "#808890ff"]]}]     # its stand
    fields += [{"id": 1668, "text": ""}]
    slot_labels = ["empty", "placed", "waiting", "accepted", "declined"]
    timelines += [clip(1661, [{"id": 1660}, {"id": 1615, "name": "label", "x": -70, "y": -14},
                              {"id": 1668, "name": "caption", "x": -70, "y": 4},
                              {"id": 1668, "name": "countdown_text", "x": -70, "y": 26}],
                       frames=2, labels=["ready", "sent"]),
                  clip(1664, [{"id": 1662}, {"id": 1668, "name": "name", "x": -34, "y": 38}] +
                       [{"id": 1700, "name": name, "y": y} for name, y in
                        (("slot_part_a", -10), ("slot_part_b", -10), ("slot_part_c", 24))],
                       frames=len(slot_labels), labels=slot_labels),
                  clip(1666, [{"id": 1663}]),
                  # A slot's character clips (table-52 rows): its look, shown from frame "shown" (the
                  # answer's show plays all three frames), and the stand below it; their places in a slot.
                  clip(1698, [{"id": 1696}], frames=3, labels=["", "", "shown"]),
                  clip(1699, [{"id": 1697}]),
                  clip(1700, []),
                  clip(1665, [{"id": 1664, "name": "slot_%d" % n, "x": (n - 2) * 100} for n in (1, 2, 3)] +
                       [{"id": 1666, "name": "slot_marker", "x": -30, "y": 60}]),
                  clip(1667, [{"id": 1660}, {"id": 1615, "name": "label", "x": -70, "y": -12}],
                       frames=2, labels=["details_off", "details_on"])]
    # The info box of the result popup: its title and the counter of the shown results (count and caption).
    timelines += [clip(1670, [{"id": 1668, "name": "count_text"}, {"id": 1668, "name": "caption", "x": 30}]),
                  clip(1669, [{"id": 1668, "name": "title"}, {"id": 1670, "name": "counter", "y": 20}])]
    # The result markers of the result popup (one per outcome look; frames "hidden" / "show" / "shown": the
    # reveal plays "show" to "shown"). Ids 1671..1672.
    shapes += [{"id": 1671, "rects": [[-20, -20, 20, 20, "#f0d040e0"]]}]
    timelines += [clip(1672, [{"id": 1671}], frames=3, labels=["hidden", "show", "shown"])]
    result_markers = ["marker_placed", "marker_draw", "marker_win", "marker_loss", "marker_team_loss",
                      "marker_team_win", "marker_sides_loss", "marker_sides_win"]
    timelines += [clip(1616, [{"id": 1611}, {"id": 1615, "name": "label", "x": -60, "y": -12}]),
                  clip(1617, [{"id": 1610}, {"id": 1612, "name": "title_text", "x": -120, "y": -180},
                              {"id": 1613, "name": "arena_text", "x": -120, "y": -140},
                              {"id": 1614, "name": "players_text", "x": -260, "y": -100},
                              {"id": 1616, "name": "leave_button_a", "x": -120, "y": 150},
                              {"id": 1616, "name": "leave_button_b", "x": 120, "y": 150},
                              {"id": 1616, "name": "continue_button", "x": 0, "y": 90},
                              {"id": 1661, "name": "offer_button", "x": 0, "y": 40},
                              {"id": 1667, "name": "details_button", "x": 220, "y": -180},
                              {"id": 1665, "name": "slots_holder", "x": 0, "y": -40},
                              {"id": 1669, "name": "info_box", "x": 160, "y": -140}] +
                       [{"id": 1672, "name": name, "x": -240, "y": -180} for name in result_markers])]
    # The composed result panel (battle_result_panel, its own clip empty): ten screen-anchored parts of
    # battle_result_layout (kind 0 the centre with the back, texts, offer, slots, info box, markers, the
    # header and reward holders and the winner effect; kind 2 the page bar; kind 3 the continue and leave
    # buttons), kind 7 replaced by battle_result_top_left (the banner holders) and kind 4 by
    # battle_result_corner, and the second export's kinds 7, 8, 6 and 5 (the details toggle in kind 8).
    # Instances named with "btn" become buttons; spare_btn is hidden. Ids 1673..1689.
    result_row_sides = ["player", "opponent", "ally", "mate"]  # the result rows' name patterns
    result_line_children = [{"id": 1756, "name": "progress_bar", "x": -30},
                            {"id": 1668, "name": "progress_text", "x": -30, "y": 12},
                            {"id": 1757, "name": "complete_mark", "x": 40}, {"id": 1758, "name": "new_item", "x": -40, "y": -12},
                            {"id": 1668, "name": "unlock_text", "x": 0, "y": -12}, {"id": 1668, "name": "gain_text", "x": 30},
                            {"id": 1674, "name": "extra_marker", "x": 50}, {"id": 1674, "name": "line_glow"},
                            {"id": 1674, "name": "line_flash"}, {"id": 1674, "name": "card_lock", "x": -50},
                            {"id": 1674, "name": "card_shine", "x": -50}, {"id": 1674, "name": "line_hint", "y": 12},
                            {"id": 1668, "name": "badge_text", "x": -60, "y": -12}]
    result_holders = ["header_holder_%d" % n for n in range(1, 8)] + ["reward_holder", "reward_holder_2", "reward_holder_3"] + \
                     ["winner_effect", "event_holder"]
    shapes += [{"id": 1673, "rects": [[-40, -10, 40, 10, "#ffffff20"]]}]          # holder / page button face
    timelines += [clip(1674, [{"id": 1673}]),
                  clip(1675, [{"id": 1674, "name": "page_previous", "x": -80}, {"id": 1674, "name": "page_next", "x": 80},
                              {"id": 1668, "name": "page_text", "x": -20}, {"id": 1668, "name": "completed_text", "x": -80, "y": 20},
                              {"id": 1668, "name": "incomplete_text", "x": 20, "y": 20}]),
                  # a reward line's holder (the reward holders and the event lines' extra row): the bar (five
                  # fill frames) and its value, the completion mark, the new-item child (its text field
                  # named as its key), the unlock text, the gain text, the second list's marker and the
                  # children a line hides
                  clip(1756, [{"id": 1673}], frames=5),
                  clip(1757, [{"id": 1673}], frames=2),
                  clip(1758, [{"id": 1668, "name": "TID_RESULT_NEW_ITEM"}]),
                  clip(1755, [{"id": 1673}] + result_line_children),
                  ]
    timelines += [clip(1686, [{"id": 1674, "name": "row"}] + result_line_children)]
    timelines += [
                  clip(1676, [{"id": 1610}, {"id": 1612, "name": "title_text", "x": -120, "y": -180},
                              {"id": 1613, "name": "arena_text", "x": -120, "y": -140},
                              {"id": 1614, "name": "players_text", "x": -260, "y": -100},
                              {"id": 1661, "name": "offer_btn", "x": 0, "y": 40},
                              {"id": 1665, "name": "slots_holder", "x": 0, "y": -40},
                              {"id": 1669, "name": "info_box", "x": 160, "y": -140},
                              {"id": 1616, "name": "spare_btn", "x": 0, "y": 120}] +
                       [{"id": 1672, "name": name, "x": -240, "y": -180} for name in result_markers] +
                       [{"id": 1742 if name.startswith("header") else 1755 if name.startswith("reward_holder") else 1674,
                         "name": name, "y": -60}
                        for name in result_holders]),
                  clip(1677, [{"id": 1675, "name": "page_bar", "y": 40}]),
                  clip(1678, [{"id": 1616, "name": "leave_btn_a", "x": -120, "y": -40},
                              {"id": 1616, "name": "leave_btn_b", "x": 120, "y": -40},
                              {"id": 1616, "name": "continue_btn", "x": 0, "y": -100}]),
                  clip(1679, [{"id": 1691, "name": "banner_a_%d" % n, "x": 60, "y": 30 + 30 * n}
                              for n in range(1, 8)] +
                       [{"id": 1690, "name": "banner_b_%d" % n, "x": 160, "y": 30 + 30 * n}
                        for n in range(1, 8)]),
                  clip(1680, [{"id": 1674, "name": "value_holder_1", "x": -60, "y": -30}]),
                  clip(1681, [{"id": 1667, "name": "details_btn", "x": -100, "y": 40}]),
                  clip(1682, [{"id": 1674, "name": "row_holder_%d" % n, "x": 60, "y": -120 + 40 * n} for n in range(1, 4)]),
                  clip(1683, [{"id": 1674, "name": "row_holder_%d" % n, "x": -60, "y": -120 + 40 * (n - 3)} for n in range(4, 7)]),
                  clip(1684, [{"id": 1674, "name": "event_progress_holder", "x": 60, "y": 40}]),
                  clip(1685, []),
                  clip(1687, []),  # (no longer used: the companion header is a result header)
                  # a result header (labels start / end / end_bonus): its frame and title holder move to the
                  # outcome's label (win / loss / other); the title holder's title texts, value and bonus side
                  clip(1743, [{"id": 1673}], frames=3, labels=["win", "loss", "other"]),
                  clip(1741, [{"id": 1668, "name": "caption"}, {"id": 1668, "name": "value_text", "x": 40}]),
                  # the title holder's event children (an on/off state, level and tier icons labelled by the
                  # table-58 ranks, a five-frame tier bar, a mark, a caption, a frame, the label child) and its
                  # companion children (caption, text, tag, second name, the extra button's slot)
                  clip(1751, [{"id": 1668, "name": "text"}], frames=2),
                  clip(1752, [{"id": 1673}], frames=5, labels=["first", "second", "third", "fourth", "fifth"]),
                  clip(1753, [{"id": 1673}], frames=5),
                  clip(1754, [{"id": 1673}], frames=2, labels=["idle", "event"]),
                  clip(1952, [{"id": 1751, "name": "strip_note"}], frames=3),
                  clip(1740, [{"id": 1668, "name": "title_%s" % o, "x": -60} for o in ("win", "loss", "other")] +
                       [{"id": 1668, "name": "value_text", "x": 40}, {"id": 1674, "name": "value_box", "x": 40},
                        {"id": 1741, "name": "header_side", "x": 80}, {"id": 1674, "name": "event_badge", "x": -100},
                        {"id": 1751, "name": "event_state", "x": -140}, {"id": 1752, "name": "event_icon", "x": -120},
                        {"id": 1752, "name": "event_tier_icon", "x": -100, "y": 20},
                        {"id": 1753, "name": "event_tier_bar", "x": -100, "y": 30}, {"id": 1674, "name": "event_mark", "x": -80},
                        {"id": 1674, "name": "event_caption", "x": -60, "y": 20}, {"id": 1674, "name": "event_frame"},
                        {"id": 1754, "name": "event_label", "x": -40, "y": 20},
                        {"id": 1668, "name": "companion_caption", "x": -60, "y": -20},
                        {"id": 1668, "name": "companion_text", "x": -60, "y": 10},
                        {"id": 1668, "name": "companion_second_name", "x": -60, "y": 30},
                        {"id": 1668, "name": "companion_id", "x": 0, "y": 30},
                        {"id": 1674, "name": "companion_link", "x": -60, "y": 30}] +
                       # the reward stage's event strip: frame, two bars, loss marker, progress, gain, extra and
                       # the note holder played once
                       [{"id": 1674, "name": "strip_frame", "x": -100, "y": 50},
                        {"id": 1753, "name": "strip_bar_a", "x": -100, "y": 60},
                        {"id": 1753, "name": "strip_bar_b", "x": -100, "y": 70},
                        {"id": 1753, "name": "strip_loss_marker", "x": -100, "y": 80},
                        {"id": 1674, "name": "strip_progress", "x": -60, "y": 60},
                        {"id": 1674, "name": "strip_gain", "x": -60, "y": 70},
                        {"id": 1674, "name": "strip_extra", "x": -60, "y": 80},
                        {"id": 1952, "name": "strip_note_holder", "x": -20, "y": 60}],
                       frames=3, labels=["win", "loss", "other"]),
                  clip(1742, [{"id": 1743, "name": "header_frame"}, {"id": 1740, "name": "title_holder"}],
                       frames=3, labels=["start", "end", "end_bonus"]),
                  # the player rows of the first banners: the model holder; of the second: the name, the level
                  # box and the details button (labels "details" / "details_seen")
                  clip(1688, [{"id": 1660}], frames=2, labels=["details", "details_seen"]),
                  # (with the marked player's badge and the child it hides, kind 7's level gain and value card);
                  # the banners hold the rows of each side's pattern (slots 0 to 3) and the side name holders
                  # a row's level box (caption, level, value, the top-level child and two it hides), kind 7's
                  # level gain and value card (gain text, card holder; labels gain_start / gain_end), the extra
                  # number's box, the event's box (tier icon, caption, level, top-level child), the second name
                  clip(1744, [{"id": 1668, "name": "caption"}, {"id": 1668, "name": "level_text", "x": 30},
                              {"id": 1668, "name": "value_text", "x": 60}, {"id": 1674, "name": "max_level", "x": 20},
                              {"id": 1674, "name": "level_glow"}, {"id": 1674, "name": "level_lock"}]),
                  clip(1745, [{"id": 1668, "name": "gain_text"}, {"id": 1674, "name": "card_holder", "x": 40}],
                       frames=2, labels=["gain_start", "gain_end"]),
                  clip(1746, [{"id": 1668, "name": "extra_text"}]),
                  clip(1747, [{"id": 1674, "name": "tier_icon"}, {"id": 1668, "name": "caption", "x": 20},
                              {"id": 1668, "name": "level_text", "x": 50}, {"id": 1674, "name": "max_level", "x": 40}]),
                  clip(1748, [{"id": 1668, "name": "name_text"}]),
                  clip(1689, [{"id": 1668, "name": "name_text"}, {"id": 1748, "name": "name_shadow", "x": 1, "y": 1},
                              {"id": 1744, "name": "level_box", "y": 20}, {"id": 1674, "name": "level_side", "x": 70, "y": 20},
                              {"id": 1746, "name": "extra_box", "y": 20}, {"id": 1747, "name": "event_box", "y": 20},
                              {"id": 1688, "name": "row_details_btn", "x": 80}, {"id": 1674, "name": "row_badge", "x": -40},
                              {"id": 1674, "name": "row_rank", "x": -40, "y": 20}, {"id": 1745, "name": "level_up", "y": 40},
                              {"id": 1745, "name": "value_card", "y": 60}]),
                  clip(1690, [{"id": 1689, "name": "%s_%d" % (side, n), "x": 90 * k, "y": 50 * n}
                              for k, side in enumerate(result_row_sides) for n in range(0, 4)] +
                       [{"id": 1674, "name": "own_name_holder", "y": -30}, {"id": 1674, "name": "opponent_name_holder", "x": 90, "y": -30}]),
                  clip(1692, [{"id": 1674, "name": "model_holder"}]),
                  clip(1691, [{"id": 1692, "name": "%s_%d" % (side, n), "x": 90 * k, "y": 50 * n}
                              for k, side in enumerate(result_row_sides) for n in range(0, 4)]),
                  # the event's sections: its progress (a centre part with the countdown, a header part) and
                  # its reward (a top part)
                  # (the texts named as their keys; the countdown clip of ten frames; a row of win marks and
                  # one of loss marks per case: category event, variant 3, variant 4, other)
                  clip(1950, [{"id": 1673}], frames=10),
                  clip(1951, [{"id": 1673}], frames=3),
                  clip(1693, [{"id": 1668, "name": "TID_RESULT_EVENT_TIME"}, {"id": 1950, "name": "countdown_clip", "y": 20},
                              {"id": 1668, "name": "TID_RESULT_EVENT_GOAL", "y": 40},
                              {"id": 1668, "name": "TID_RESULT_EVENT_VARIANT", "y": 60}] +
                       [{"id": 1951, "name": "%s_mark_%s%d" % (side, case, n), "x": 30 * n, "y": 80 + 20 * k}
                        for k, side in enumerate(("win", "loss"))
                        for case in ("c", "v3_", "v4_", "") for n in range(1, 5)]),
                  clip(1694, [{"id": 1674, "name": "event_header"}], frames=4,
                       labels=["category", "variant_4", "variant_3", "default"]),
                  # (the reward: title and subtitle clips holding a field of their name, the badge, the
                  # level bar of 101 frames and the next level's, the three level icons, the reward box with
                  # its reward slot and item slot, the level-up anchor's holder; the part's labels)
                  clip(1953, [{"id": 1668, "name": "reward_title"}]),
                  clip(1954, [{"id": 1668, "name": "reward_subtitle"}]),
                  clip(1955, [{"id": 1673}], frames=101),
                  clip(1957, [{"id": 1674, "name": "placeholder"}, {"id": 1668, "name": "caption", "y": 20},
                              {"id": 1674, "name": "empty_marker"}],
                       frames=3, labels=["style_large", "style_medium", "style_small"]),
                  clip(1956, [{"id": 1957, "name": "reward_slot"}, {"id": 1674, "name": "item_slot", "x": 90}],
                       frames=2, labels=["with_item", "without_item"]),
                  clip(1958, [{"id": 1674, "name": "level_up_anchor"}]),
                  clip(1695, [{"id": 1953, "name": "reward_title", "y": -60},
                              {"id": 1954, "name": "reward_subtitle", "y": -40},
                              {"id": 1751, "name": "reward_badge", "x": 140, "y": -60},
                              {"id": 1955, "name": "level_bar"}, {"id": 1955, "name": "level_bar_next", "y": 20},
                              {"id": 1752, "name": "level_before_icon", "x": -100},
                              {"id": 1752, "name": "level_target_icon", "x": 100},
                              {"id": 1752, "name": "level_next_icon", "x": 140},
                              {"id": 1956, "name": "level_reward", "y": 60},
                              {"id": 1958, "name": "level_up_holder", "x": 100}],
                       frames=24, labels=[""] * 4 + ["bar_start"] + [""] * 7 + ["bar_end"] + [""] * 3 + ["reward_in"])]

    # ---- the reward stage of the result panel (screens/panels/ResultRewardStage.h). Ids 1900..1949. ----
    # The header gains the value lines (label, value and line 3's extra texts), the bonus line (frames to its
    # "bonus_flash" label) and the icon, and the labels the lines play between.
    shapes += [{"id": 1900, "rects": [[0, 0, 200, 100, "#10182880"]]},   # tallies background
               {"id": 1901, "rects": [[0, 0, 120, 20, "#ffffff18"]]}]    # a tally row's face
    timelines += [clip(1902, [{"id": 1668, "name": "label"}, {"id": 1668, "name": "value", "x": 60},
                              {"id": 1668, "name": "extra_label", "x": 120}, {"id": 1668, "name": "extra_value", "x": 180}]),
                  clip(1903, [{"id": 1668, "name": "title"}, {"id": 1668, "name": "value", "x": 60}],
                       frames=4, labels=["", "bonus_flash"])]
    for t in timelines:
        if t["id"] == 1742:
            t["frames"] = 6
            t["labels"] = ["start", "end", "end_bonus", "lines_start", "lines_end", "bonus_end"]
            t["children"] += [{"id": 1902, "name": "line_%d" % n, "y": 20 * n} for n in (1, 2, 3)] + \
                             [{"id": 1903, "name": "bonus_line", "y": 80}, {"id": 1674, "name": "header_icon", "x": -90}]
    # The value sum's and the bonus's children (label, value), the level display's two children; the event
    # row's child: its title, the item (title, description), the extra clip, the marks (labels "lost",
    # "marks_4", "marks_3": the note, two rows of each count, a caption and marks with their inner part) and
    # the reward (label, icon, amount).
    timelines += [clip(1904, [{"id": 1668, "name": "label"}, {"id": 1668, "name": "value", "x": 60}]),
                  clip(1905, [{"id": 1668, "name": "title"}, {"id": 1668, "name": "description", "y": 20}]),
                  clip(1906, [{"id": 1674, "name": "inner"}]),
                  clip(1907, [{"id": 1668, "name": "caption"}] +
                       [{"id": 1906, "name": "mark_%d" % n, "x": 30 * n} for n in (1, 2, 3, 4)]),
                  clip(1908, [{"id": 1668, "name": "note"}] +
                       [{"id": 1907, "name": name, "y": 30 * k} for k, name in enumerate(("row_4_a", "row_4_b", "row_3_a", "row_3_b"))],
                       frames=3, labels=["lost", "marks_4", "marks_3"]),
                  clip(1909, [{"id": 1668, "name": "label"}, {"id": 1674, "name": "icon", "x": -40},
                              {"id": 1668, "name": "amount", "x": 40}]),
                  clip(1910, [{"id": 1668, "name": "title"}, {"id": 1905, "name": "event_item", "y": 30},
                              {"id": 1674, "name": "event_extra", "y": 60}, {"id": 1908, "name": "event_marks", "y": 90},
                              {"id": 1909, "name": "event_reward", "y": 120}])]
    # The count line's child (its value; four frames played through).
    timelines += [clip(1911, [{"id": 1668, "name": "value"}], frames=4)]
    # The card track (labels "gain" / "max" / "rank"): the value child named like the gain label, the rank
    # clip, the flash (four frames) and the promotion (labels "idle", "promote_start", "promote_end"), the
    # title, the bar (a clip of eleven frames in a clip of the same name) and its text, the tier slot (a card
    # in a frame in a holder) and the reward slot's text field.
    timelines += [clip(1912, [{"id": 1673}], frames=4),
                  clip(1913, [{"id": 1673}], frames=3, labels=["idle", "promote_start", "promote_end"]),
                  clip(1914, [{"id": 1673}], frames=11),
                  clip(1915, [{"id": 1914, "name": "bar"}]),
                  clip(1916, [{"id": 1673}, {"id": 1668, "name": "name"}]),
                  clip(1917, [{"id": 1916, "name": "tier_card"}]),
                  clip(1918, [{"id": 1917, "name": "tier_frame"}]),
                  clip(1919, [{"id": 1904, "name": "gain"}, {"id": 1904, "name": "rank_clip", "y": 20},
                              {"id": 1912, "name": "flash"}, {"id": 1913, "name": "promotion"},
                              {"id": 1668, "name": "title", "y": -20}, {"id": 1915, "name": "bar", "y": 40},
                              {"id": 1668, "name": "bar_text", "y": 40, "x": 60}, {"id": 1918, "name": "tier_holder", "x": -60},
                              {"id": 1668, "name": "reward_slot", "x": 100}],
                       frames=3, labels=["gain", "max", "rank"])]
    # The tallies box: the background, the title, the header row, rows 1 to 3, the total, the transfer rows
    # E and F, the final row G and the spare row (each a label, a value and an icon), the box's icon.
    timelines += [clip(1920, [{"id": 1900}]),
                  clip(1921, [{"id": 1901}, {"id": 1668, "name": "label"}, {"id": 1668, "name": "value", "x": 60},
                              {"id": 1674, "name": "icon", "x": 100}]),
                  clip(1922, [{"id": 1920, "name": "background"}, {"id": 1668, "name": "note"},
                              {"id": 1674, "name": "icon", "x": 180}] +
                       [{"id": 1921, "name": name, "y": 20 + 20 * k} for k, name in
                        enumerate(("header_row", "row_1", "row_2", "row_3", "total_row", "row_e", "row_f", "row_g",
                                   "row_spare"))])]
    # The reward holders gain the level clip the reveals of the reward lines set (a frame per level, a step
    # clip per level; added to a copy of whatever clip a holder is made of).
    by_id = {t["id"]: t for t in timelines}
    timelines += [clip(1926, [{"id": 1912, "name": "level_%d" % n, "x": 10 * n} for n in (1, 2, 3, 4)], frames=4)]
    reveal_children = [{"id": 1926, "name": "level_clip", "x": -60}]
    for t in timelines:
        if t["id"] == 1676:
            for k, c in enumerate(x for x in t["children"] if x.get("name") in ("reward_holder", "reward_holder_2", "reward_holder_3")):
                base = by_id[c["id"]]
                names = {x.get("name") for x in base["children"]}
                copy = dict(base, id=1923 + k, children=base["children"] + [x for x in reveal_children if x["name"] not in names])
                timelines.append(copy)
                c["id"] = 1923 + k
    # The continue button's text the stage writes at its end (beside its label).
    for t in timelines:
        if t["id"] == 1616:
            t["children"] += [{"id": 1668, "name": "value", "x": -60, "y": 8}]
    for t in timelines:
        if t["id"] == 1676:
            for c in t["children"]:
                if c.get("name") == "event_holder":
                    c["id"] = 1910
            t["children"] += [{"id": 1904, "name": "level_holder", "x": -200, "y": 60},
                              {"id": 1674, "name": "level_bar", "x": -200, "y": 80},
                              {"id": 1674, "name": "level_text", "x": -200, "y": 100},
                              {"id": 1904, "name": "bonus_holder", "x": -200, "y": 120},
                              {"id": 1911, "name": "badge_holder", "x": 200, "y": 60},
                              {"id": 1919, "name": "rank_holder", "x": 0, "y": 120},
                              {"id": 1922, "name": "trophy_holder", "x": 100, "y": -100}]
    exports = [("battle_intro", 791), ("intro_portrait_", 793), ("battle_intro_sequence", 795),
               ("battle_result_popup", 1617), ("battle_result_panel", 1685),
               ("battle_result_layout_a0", 1676), ("battle_result_layout_a2", 1677), ("battle_result_layout_a3", 1678),
               ("battle_result_top_left", 1679), ("battle_result_corner", 1680), ("battle_result_side_top_left", 1684),
               ("battle_result_side_top_right", 1681), ("battle_result_side_right", 1682),
               ("battle_result_side_left", 1683), ("battle_result_extra_row", 1686),
               ("battle_result_slot_look", 1698), ("battle_result_slot_stand", 1699),
               ("result_event_progress_a0", 1693), ("result_event_progress_a1", 1694), ("result_event_reward_a2", 1695)] + \
              [("intro_modifier_%d" % v, 794) for v in range(1, 21) if v != 15]
    # The emote controls: the toggle (frames "unmuted" / "muted", its icon of 20 frames refilling over the
    # emote cool-down), an emote button (its icon a frame per emote) and the mute button (the same labels).
    shapes += [{"id": 800, "rects": [[-32, -24, 32, 24, "#f0a030e0"]]},     # toggle / button face
               {"id": 801, "rects": [[-12, -12, 12, 12, "#ffffffff"]]},     # icon
               {"id": 802, "rects": [[-32, -24, 32, 24, "#60606080"]]}]     # muted face
    timelines += [clip(803, [{"id": 801}], frames=20), clip(804, [{"id": 801}], frames=10),
                  clip(805, [{"id": 800}, {"id": 803, "name": "icon"}], frames=2, labels=["unmuted", "muted"]),
                  clip(806, [{"id": 800}, {"id": 804, "name": "icon"}]),
                  clip(807, [{"id": 802}], frames=2, labels=["unmuted", "muted"])]
    exports += [("battle_emote_toggle", 805), ("battle_emote_button", 806), ("battle_emote_mute", 807)]
    # The layout editing panel of training battles (drawn for a height of 576, from the bottom centre of the
    # screen): the mirror button (frames plain / mirrored, its hit_area and four texts), the finish and
    # reset buttons (a label each), the title and a drag hint the screen hides.
    shapes += [{"id": 810, "rects": [[-80, -24, 80, 24, "#3050a0e0"]]},     # mirror button face
               {"id": 811, "rects": [[-70, -20, 70, 20, "#ffffff20"]]},     # mirror hit area
               {"id": 812, "rects": [[-60, -40, 60, 0, "#40a060e0"]]}]      # finish / reset face
    fields += [{"id": 815 + i, "text": ""} for i in range(3)]
    timelines += [clip(818, [{"id": 811}]),
                  clip(819, [{"id": 810}, {"id": 818, "name": "hit_area"},
                             {"id": 815, "name": "text_1", "x": -70, "y": -20}, {"id": 815, "name": "text_2", "x": -70, "y": 0},
                             {"id": 815, "name": "text_3", "x": -70, "y": -20}, {"id": 815, "name": "text_4", "x": -70, "y": 0}],
                       frames=2, labels=["plain", "mirrored"]),
                  clip(820, [{"id": 812}, {"id": 816, "name": "label", "x": -50, "y": -34}]),
                  # the panel stands at the bottom centre of the screen: its parts lie above it, centred
                  clip(821, [{"id": 819, "name": "mirror_button", "x": 0, "y": -496},
                             {"id": 820, "name": "finish_button", "x": 88},
                             {"id": 820, "name": "reset_button", "x": -88},
                             {"id": 817, "name": "title_text", "x": -112, "y": -556},
                             {"id": 817, "name": "drag_hint", "x": -112, "y": -276},
                             {"id": 823, "name": "settings_toggle", "x": -312, "y": -496},
                             {"id": 817, "name": "settings_caption", "x": -282, "y": -506},
                             {"id": 829, "name": "scale_slider", "x": 288, "y": -496}]),
                  # the option toggle: its inner "toggle" clip at the labels plain / marked / marked_alt
                  clip(822, [{"id": 811}], frames=3, labels=["plain", "marked", "marked_alt"]),
                  clip(823, [{"id": 822, "name": "toggle"}]),
                  # the size slider: a track, its thumb and the value label, with a caption
                  clip(824, [{"id": 825}]), clip(826, [{"id": 827}]), clip(828, [{"id": 815, "name": "text"}]),
                  clip(829, [{"id": 824, "name": "track"}, {"id": 826, "name": "thumb"},
                             {"id": 828, "name": "label", "x": 110, "y": -10},
                             {"id": 817, "name": "caption", "x": -100, "y": -40}])]
    shapes += [{"id": 825, "rects": [[-100, -4, 100, 4, "#ffffff60"]]}, {"id": 827, "rects": [[-10, -14, 10, 14, "#ffffffff"]]}]
    exports += [("battle_layout_edit_panel", 821)]
    # The emotes' clips (table 53 names them; each loops through its frames inside an emote button where
    # the button's icon stands), the pin button (its "marker" is where the pin's icon goes) and the pins.
    shapes += [{"id": 1550, "rects": [[-12, -12, 12, 12, "#ffe060ff"]]},   # an emote's face
               {"id": 1551, "rects": [[-6, -6, 6, 6, "#302010ff"]]},      # an emote's mark
               {"id": 1552, "rects": [[-10, -10, 10, 10, "#ffffff80"]]},  # the pin button's marker
               {"id": 1553, "rects": [[-10, -10, 10, 10, "#80c0ffff"]]},  # a pin
               {"id": 1554, "rects": [[-32, -24, 32, 24, "#3080c0e0"]]}]  # the pin button's face
    emotes = (("own", 8), ("happy", 6), ("sad", 6), ("angry", 4), ("thanks", 6), ("cheer", 8), ("laugh", 6))
    timelines += [clip(1560 + i, [{"id": 1550}, {"id": 1551}], frames=n) for i, (_, n) in enumerate(emotes)]
    timelines += [clip(1570, [{"id": 1552}]),
                  clip(1571, [{"id": 1554}, {"id": 1570, "name": "marker"}], frames=2),
                  clip(1572, [{"id": 1553}], frames=4), clip(1573, [{"id": 1553}, {"id": 1551}], frames=4)]
    exports += [("battle_emote_" + name, 1560 + i) for i, (name, _) in enumerate(emotes)]
    exports += [("battle_pin_button", 1571), ("battle_pin_star", 1572), ("battle_pin_skull", 1573)]
    # The hit spark's sprite (table 7 hit_spark): a bright square over six frames.
    shapes += [{"id": 2000, "rects": [[-12, -12, 12, 12, "#fff0a0ff"]]}]
    timelines += [clip(2001, [{"id": 2000}], frames=6)]
    exports += [("battle_effect_spark", 2001)]
    # The rank row over a player's main character: five places for the rank stars (each a template the
    # star takes the place and width of), and the five stars, each showing for a second as it grows.
    shapes += [{"id": 2450, "rects": [[-6, -6, 6, 6, "#ffffff40"]]},   # a place in the row
               {"id": 2451, "rects": [[-7, -7, 7, 7, "#ffd040ff"]]}]   # a star
    timelines += [clip(2452, [{"id": 2450}]),
                  clip(2453, [{"id": 2452, "name": f"rank_{i}", "x": -36 + 18 * (i - 1)} for i in range(1, 6)])]
    timelines += [clip(2454 + i, [{"id": 2451}], frames=24) for i in range(5)]
    exports += [("battle_rank_row", 2453)] + [(f"battle_rank_star_{i + 1}", 2454 + i) for i in range(5)]
    return shapes, fields, timelines, exports


def write_battle_screen_clip_files():
    for path, description in zip((BATTLE_SCREEN_CLIP, BATTLE_WARNING_CLIP), battle_screen_clips()):
        source = os.path.join(CONTENT, os.path.splitext(path)[0] + ".json")
        with open(source, "w", encoding="utf-8", newline="\n") as f:
            json.dump(description, f, indent=1)
            f.write("\n")
        subprocess.run([sys.executable, "-B", CLIP_TOOL, source, os.path.join(CONTENT, path)], check=True)


# ---- chat panels (app/ChatPanelBuild.cpp) ----
# The group chat's and the room chat's roots (a 400 x 300 list area with the badge at its top right) and
# their bottom bars: the chat button, two tabs (two frames each), the fade part over the list, the input
# field the drawer covers, and per bar its own parts (the group bar: the room button with its label and
# two parts it hides; the room bar: the info button with its icon clip and the bar's title). Both bars
# play the same two-frame clip, labelled "group" and "room". Ids from 3600.
def chat_panel_clips():
    def clip(id_, children, frames=1, labels=None):
        out = {"id": id_, "frames": frames, "frameRate": 24, "children": children}
        if labels:
            out["labels"] = labels
        return out
    shapes = [{"id": 3600, "rects": [[0, 0, 400, 300, "#1c2438c0"]]},
              {"id": 3601, "rects": [[0, 0, 400, 56, "#2c3654ff"]]},
              {"id": 3602, "rects": [[0, 0, 48, 40, "#e0b040ff"]]},
              {"id": 3603, "rects": [[0, 0, 24, 24, "#d04040ff"]]},
              {"id": 3604, "rects": [[0, 0, 400, 8, "#ffffff60"]]}]
    fields = [{"id": 3610, "text": ""}, {"id": 3611, "text": ""}, {"id": 3612, "text": ""}]
    timelines = [
        clip(3620, [{"id": 3602}], frames=2),                                         # a button / tab
        clip(3621, [{"id": 3603}]),                                                   # the badge
        clip(3622, [{"id": 3604}]),                                                   # the fade part
        clip(3623, [{"id": 3602}, {"id": 3612, "name": "label"}]),                   # the room button
        clip(3624, [{"id": 3603}], frames=2, labels=["plain", "info"]),               # the info icon
        clip(3625, [{"id": 3602}, {"id": 3624, "name": "icon"}]),                    # the info button
        clip(3626, [{"id": 3601}], frames=2),                                         # the bar's state
        clip(3630, [{"id": 3600}, {"id": 3621, "name": "badge", "x": 370, "y": 4}]),
        clip(3631, [{"id": 3600}, {"id": 3621, "name": "room_badge", "x": 370, "y": 4}]),
        clip(3632, [{"id": 3626, "name": "bar_state"}, {"id": 3620, "name": "chat_button", "x": 340, "y": 8},
                    {"id": 3620, "name": "tab_first", "x": 8, "y": 8}, {"id": 3620, "name": "tab_second", "x": 60, "y": 8},
                    {"id": 3623, "name": "room_button", "x": 280, "y": 8}, {"id": 3604, "name": "room_part"},
                    {"id": 3604, "name": "info_part", "y": 48}, {"id": 3622, "name": "fade_part", "y": -8},
                    {"id": 3610, "name": "input", "x": 112, "y": 16}], frames=2, labels=["group", "room"]),
        clip(3633, [{"id": 3626, "name": "bar_state"}, {"id": 3620, "name": "chat_button", "x": 340, "y": 8},
                    {"id": 3620, "name": "tab_first", "x": 8, "y": 8}, {"id": 3620, "name": "tab_second", "x": 60, "y": 8},
                    {"id": 3625, "name": "info_button", "x": 280, "y": 8}, {"id": 3604, "name": "room_part"},
                    {"id": 3604, "name": "info_part", "y": 48}, {"id": 3622, "name": "fade_part", "y": -8},
                    {"id": 3610, "name": "input", "x": 112, "y": 16}, {"id": 3611, "name": "room_title", "x": 112}],
             frames=2, labels=["group", "room"]),
    ]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines,
            "exports": [{"name": "group_chat", "id": 3630}, {"name": "room_chat", "id": 3631},
                        {"name": "group_chat_bar", "id": 3632}, {"name": "room_chat_bar", "id": 3633}]}


# ---- stream cards (app/StreamCards.h) ----
# The chat lists' cards, one export per layout: every card has the sender's, role and age texts and the
# badge's frame with its placeholder ("badge_frame" / "badge"); then per class its own parts (text fields
# and two-frame button clips with a "label"). Ids from 3700.
def stream_card_clips():
    def clip(id_, children, frames=1):
        return {"id": id_, "frames": frames, "frameRate": 24, "children": children}
    shapes = [{"id": 3700, "rects": [[-180, 0, 180, 48, "#2c3654e0"]]},
              {"id": 3701, "rects": [[-180, 0, 180, 48, "#3c5078e0"]]},
              {"id": 3702, "rects": [[0, 0, 64, 24, "#e0b040ff"]]},
              {"id": 3703, "rects": [[0, 0, 24, 24, "#ffffff40"]]}]
    fields = [{"id": 3710 + i, "text": ""} for i in range(8)]
    common = [{"id": 3710, "name": "sender", "x": -170, "y": 2}, {"id": 3711, "name": "role", "x": -40, "y": 2},
              {"id": 3712, "name": "time", "x": 100, "y": 2}, {"id": 3722, "name": "badge_frame", "x": -200, "y": 4}]
    timelines = [
        clip(3720, [{"id": 3702}, {"id": 3717, "name": "label"}], frames=2),           # a card's button
        clip(3721, [{"id": 3703}], frames=2),                                          # a state clip
        clip(3722, [{"id": 3703, "name": "badge"}]),                                   # the badge's frame
        clip(3723, [{"id": 3721, "name": "state"}]),                                   # the state's frame
        clip(3724, [{"id": 3703}], frames=4),                                          # an animated message
        # the profile button: the avatar's place and the sample the avatar replaces
        clip(3725, [{"id": 3702}, {"id": 3703, "name": "avatar_place", "x": 4, "y": 2},
                    {"id": 3703, "name": "avatar_sample", "x": 4, "y": 2}], frames=2),
    ]
    exports = [{"name": "stream_animation", "id": 3724}]
    layouts = [
        ("stream_chat_own", 3701, [{"id": 3713, "name": "text", "x": -170, "y": 20}]),
        ("stream_chat_other", 3700, [{"id": 3713, "name": "text", "x": -170, "y": 20}]),
        ("stream_room_chat_own", 3701, [{"id": 3713, "name": "text", "x": -170, "y": 20}]),
        ("stream_room_chat_other", 3700, [{"id": 3713, "name": "text", "x": -170, "y": 20}]),
        ("stream_notice", 3700, [{"id": 3713, "name": "notice", "x": -170, "y": 20}]),
        ("stream_notice_marked", 3701, [{"id": 3713, "name": "notice", "x": -170, "y": 20}]),
        ("stream_join_request", 3700, [{"id": 3713, "name": "title", "x": -170, "y": 20},
                                       {"id": 3714, "name": "message", "x": -170, "y": 34},
                                       {"id": 3720, "name": "accept", "x": 40, "y": 20},
                                       {"id": 3720, "name": "decline", "x": 110, "y": 20},
                                       {"id": 3725, "name": "profile", "x": -176, "y": 20}]),
        ("stream_join_accepted", 3701, [{"id": 3713, "name": "result", "x": -170, "y": 20}]),
        ("stream_join_declined", 3700, [{"id": 3713, "name": "result", "x": -170, "y": 20}]),
        ("stream_character_own", 3701, [{"id": 3713, "name": "target", "x": -170, "y": 20},
                                        {"id": 3703, "name": "character_place", "x": 120, "y": 20},
                                        {"id": 3723, "name": "state_frame", "x": 150, "y": 20}]),
        ("stream_character_other", 3700, [{"id": 3713, "name": "target", "x": -170, "y": 20},
                                          {"id": 3703, "name": "character_place", "x": 120, "y": 20},
                                          {"id": 3723, "name": "state_frame", "x": 150, "y": 20}]),
        ("stream_reward_own", 3701, [{"id": 3713, "name": "text", "x": -170, "y": 20},
                                     {"id": 3703, "name": "item_place", "x": 120, "y": 20}]),
        ("stream_reward_other", 3700, [{"id": 3713, "name": "text", "x": -170, "y": 20},
                                       {"id": 3703, "name": "item_place", "x": 120, "y": 20}]),
        ("stream_animated_own", 3701, [{"id": 3703, "name": "animation_place", "x": 0, "y": 20}]),
        ("stream_animated_other", 3700, [{"id": 3703, "name": "animation_place", "x": 0, "y": 20}]),
        ("stream_confirm_own", 3701, [{"id": 3713, "name": "text", "x": -170, "y": 20}]),
        ("stream_confirm_answer", 3700, [{"id": 3713, "name": "text", "x": -170, "y": 20},
                                         {"id": 3720, "name": "answer_first", "x": 40, "y": 20},
                                         {"id": 3720, "name": "answer_second", "x": 110, "y": 20}]),
        ("stream_confirm_other", 3700, [{"id": 3713, "name": "text", "x": -170, "y": 20}]),
        ("stream_invite", 3700, [{"id": 3713, "name": "invite", "x": -170, "y": 20},
                                 {"id": 3720, "name": "join", "x": 110, "y": 20}]),
    ]
    for i, (name, shape, parts) in enumerate(layouts):
        timelines.append(clip(3730 + i, [{"id": shape, "name": "bubble"}] + common + parts))
        exports.append({"name": name, "id": 3730 + i})
    # What a reward message shows in its item's place: an item (its title, count and marker), an event's
    # tickets (state, title, two texts, count), points and tokens (state, title, count).
    items = [
        ("stream_reward_item", 3726, [{"id": 3713, "name": "title"}, {"id": 3714, "name": "count", "y": 14},
                                      {"id": 3715, "name": "marker", "y": 28}]),
        ("stream_reward_event", 3727, [{"id": 3721, "name": "state"}, {"id": 3713, "name": "title"},
                                       {"id": 3715, "name": "text_a", "y": 14}, {"id": 3716, "name": "text_b", "y": 28},
                                       {"id": 3714, "name": "count", "y": 42}]),
        ("stream_reward_points", 3728, [{"id": 3721, "name": "state"}, {"id": 3713, "name": "title"},
                                        {"id": 3714, "name": "count", "y": 14}]),
        ("stream_reward_tokens", 3729, [{"id": 3721, "name": "state"}, {"id": 3713, "name": "title"},
                                        {"id": 3714, "name": "count", "y": 14}]),
    ]
    for name, id_, parts in items:
        timelines.append(clip(id_, [{"id": 3703}] + parts))
        exports.append({"name": name, "id": id_})
    return {"shapes": shapes, "textFields": fields, "timelines": timelines, "exports": exports}


# The card pickers (screens/cards/CardPickerPopups.h): behind the grid a background and a frame; the
# character picker's content (title, close button, the two dialog buttons and the counter clip with its count text, direction button and sort
# button) and the player cards popup's content (title, the player's header, close and sort buttons). Ids
# from 3900 to 3939.
def card_picker_clips():
    def clip(id_, children, frames=1, labels=None):
        out = {"id": id_, "frames": frames, "frameRate": 24, "children": children}
        if labels:
            out["labels"] = labels
        return out
    shapes = [{"id": 3900, "rects": [[-320, -250, 320, 250, "#1c2640f0"]]},   # background
              {"id": 3901, "rects": [[0, 0, 36, 36, "#c04040ff"]]},            # close face
              {"id": 3902, "rects": [[0, 0, 120, 40, "#e8a030ff"]]},           # a button face
              {"id": 3903, "rects": [[0, 0, 24, 24, "#e0b040ff"]]}]            # the direction mark
    fields = [{"id": 3905 + i, "text": ""} for i in range(5)]
    # The grid goes in between the background and the (empty) frame before the content, so the cards take
    # taps: the content holds only the title, the buttons and the counter.
    timelines = [
        clip(3920, []),                                                               # the frame
        clip(3910, [{"id": 3900}]),                                                   # background
        clip(3911, [{"id": 3901}]),                                                   # close button
        clip(3912, [{"id": 3902}, {"id": 3905, "name": "label", "x": 8, "y": 10}]),  # a labelled button
        clip(3913, [{"id": 3903}], frames=2, labels=["descending", "ascending"]),     # the direction mark
        clip(3914, [{"id": 3902}, {"id": 3913, "name": "direction", "x": 48, "y": 8}]),
        clip(3915, [{"id": 3906, "name": "count_text", "x": -200, "y": 0},
                    {"id": 3914, "name": "direction_btn", "x": 0, "y": -10},
                    {"id": 3912, "name": "sort_btn", "x": 130, "y": -10}]),
        clip(3916, [{"id": 3907, "name": "title", "x": -200, "y": -240},
                    {"id": 3911, "name": "close_btn", "x": 276, "y": -246},
                    {"id": 3915, "name": "counter", "x": 0, "y": -200},
                    {"id": 3912, "name": "ok_btn", "x": -140, "y": 200},
                    {"id": 3912, "name": "cancel_btn", "x": 20, "y": 200}]),
        clip(3917, [{"id": 3910, "name": "bg"}, {"id": 3920, "name": "frame"}, {"id": 3916, "name": "content"}]),
        clip(3918, [{"id": 3907, "name": "title", "x": -200, "y": -240},
                    {"id": 3908, "name": "header", "x": -200, "y": -210},
                    {"id": 3911, "name": "close_btn", "x": 276, "y": -246},
                    {"id": 3912, "name": "sort_btn", "x": 150, "y": -210}]),
        clip(3919, [{"id": 3910, "name": "bg"}, {"id": 3920, "name": "frame"}, {"id": 3918, "name": "content"}]),
    ]
    exports = [{"name": "character_picker_popup", "id": 3917}, {"name": "player_cards_popup", "id": 3919}]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines, "exports": exports}


def list_utility_clips():
    # The range table's rows (screens/cards/ListUtilities.h): the range and value texts over the highlight
    # and the two alternating backgrounds; block 2's rows are wider.
    # Ids from 4510 to 4529.
    def clip(id_, children):
        return {"id": id_, "frames": 1, "frameRate": 24, "children": children}
    shapes = [{"id": 4510, "rects": [[0, 0, 360, 32, "#e8c04080"]]},   # highlight
              {"id": 4511, "rects": [[0, 0, 360, 32, "#2a3450ff"]]},   # odd background
              {"id": 4512, "rects": [[0, 0, 360, 32, "#323e5eff"]]},   # even background
              {"id": 4513, "rects": [[0, 0, 480, 32, "#e8c04080"]]},   # the wide row's three
              {"id": 4514, "rects": [[0, 0, 480, 32, "#2a3450ff"]]},
              {"id": 4515, "rects": [[0, 0, 480, 32, "#323e5eff"]]}]
    fields = [{"id": 4516, "text": ""}, {"id": 4517, "text": ""}]
    timelines = [
        clip(4520, [{"id": 4511, "name": "bg_odd"}, {"id": 4512, "name": "bg_even"}, {"id": 4510, "name": "highlight"},
                    {"id": 4516, "name": "range_text", "x": 12, "y": 6},
                    {"id": 4517, "name": "value_text", "x": 240, "y": 6}]),
        clip(4521, [{"id": 4514, "name": "bg_odd"}, {"id": 4515, "name": "bg_even"}, {"id": 4513, "name": "highlight"},
                    {"id": 4516, "name": "range_text", "x": 12, "y": 6},
                    {"id": 4517, "name": "value_text", "x": 360, "y": 6}]),
    ]
    exports = [{"name": "range_table_row", "id": 4520}, {"name": "range_table_row_wide", "id": 4521}]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines, "exports": exports}


def write_clip_file():
    minimap_exports()
    for name in COUNTED_EXPORTS:  # last, so that the exports before them keep their places
        export(name)
    # The placeholder the game shows for an export a clip file lacks (app/GameInstance.cpp names it).
    export(PLACEHOLDER_EXPORT)
    # One shape, and one timeline showing it per export; then the loading screen, drawn by hand in
    # loading_screen.json (its ids start at 200, clear of the exports' timelines).
    with open(os.path.join(os.path.dirname(__file__), "loading_screen.json"), encoding="utf-8") as f:
        loading = json.load(f)
    ranking = ranking_row_clip()
    reward = reward_popup_clip()
    panel = reward_panel_clips()
    for key in ("shapes", "timelines", "exports", "textFields"):
        reward[key] = reward[key] + panel[key]
    theme = theme_clips()
    bars = character_bar_clips()
    # The message stack's line: a dark strip with its text field.
    line = {"shapes": [{"id": 331, "rects": [[-260, -15, 260, 15, "#000000a0"]]}],
            "textFields": [{"id": 330, "text": ""}],
            "timelines": [{"id": 332, "frames": 1, "frameRate": 24, "children": [{"id": 331}, {"id": 330, "name": "text"}]}],
            "exports": [{"name": "message_line", "id": 332}]}
    # The mage's ember shot: two frames, and on them the shot's two named halves, five-frame clips that its
    # flight drives (the ember row's ChildClips and ProgressFrames).
    shot = {"shapes": [{"id": 333, "rects": [[-12, -6, 12, 6, "#ff9030ff"]]}],
            "textFields": [],
            "timelines": [{"id": 334, "frames": 5, "frameRate": 24, "children": [{"id": 333}]},
                          {"id": 335, "frames": 2, "frameRate": 24,
                           "children": [{"id": 334, "name": "frame_a"}, {"id": 334, "name": "frame_b", "x": 8}]}],
            "exports": [{"name": "ember", "id": 335}]}
    # The archer's volley: nine frames from rising to falling, picked by the arrow's pitch.
    shot["timelines"].append({"id": 336, "frames": 9, "frameRate": 24, "children": [{"id": 333}]})
    shot["exports"].append({"name": "volley", "id": 336})
    # The timed reward's clip: a face with the two places of its reward art or item cards.
    timed = {"shapes": [{"id": 940, "rects": [[-28, -28, 28, 28, "#304870e0"]]},
                        {"id": 941, "rects": [[-10, -10, 10, 10, "#ffffff40"]]}],
             "textFields": [],
             "timelines": [{"id": 942, "frames": 1, "frameRate": 24, "children": [{"id": 941}]},
                           {"id": 943, "frames": 1, "frameRate": 24,
                            "children": [{"id": 940}, {"id": 942, "name": "reward_item_1", "x": -12},
                                         {"id": 942, "name": "reward_item_2", "x": 12}]}],
             "exports": [{"name": "timed_reward_clip", "id": 943}]}
    # A character's portrait button (screens/rewards/ModelTurntableButton.h): a frame, the portrait's place
    # and the state clip (idle, pressed).
    portrait = {"shapes": [{"id": 950, "rects": [[0, 0, 96, 112, "#2c3654ff"]]},
                           {"id": 951, "rects": [[0, 0, 80, 80, "#48587cff"]]}],
                "textFields": [],
                "timelines": [{"id": 952, "frames": 2, "frameRate": 24, "labels": ["idle", "pressed"],
                               "children": [{"id": 951}]},
                              {"id": 953, "frames": 1, "frameRate": 24,
                               "children": [{"id": 950}, {"id": 952, "name": "state"},
                                            {"id": 951, "name": "portrait_place", "x": 8, "y": 8}]}],
                "exports": [{"name": "character_portrait_button", "id": 953}]}
    groups = reward_group_popup_clips()
    chats = chat_panel_clips()
    cards = stream_card_clips()
    levels = row_values_clips()
    small = small_popup_clips()
    track = level_track_clips()
    buttons = small_card_button_clips()
    group_buttons = group_entry_button_clips()
    pickers = card_picker_clips()
    table1 = table1_list_clips()
    picker_area = table14_picker_area_clips()
    menus = player_menu_clips()
    widgets = item_list_widget_clips()
    ranges = list_utility_clips()
    item_pool = item_pool_popup_clips()
    message_popups = message_popup_clips()
    player_cards = player_card_clips()
    for key in ("shapes", "textFields", "timelines", "exports"):
        ranking[key] = (ranking[key] + line[key] + theme[key] + bars[key] + shot[key] + timed[key] + portrait[key]
                        + groups[key] + chats[key] + cards[key] + levels[key] + small[key] + pickers[key]
                        + table1[key] + menus[key] + widgets[key] + track[key] + buttons[key]
                        + picker_area[key] + ranges[key]
                        + group_buttons[key]
                        + item_pool[key]
                        + message_popups[key]
                        + player_cards[key])
    description = {
        "textures": loading["textures"],
        "shapes": [1] + loading["shapes"] + ranking["shapes"] + reward["shapes"],
        "timelines": [{"id": 100 + i, "frames": 1, "frameRate": 24, "children": [{"id": 1}]}
                      for i in range(len(EXPORTS))] + loading["timelines"] + ranking["timelines"]
                     + reward["timelines"],
        "exports": [{"name": name, "id": 100 + i} for i, name in enumerate(EXPORTS)] + loading["exports"]
                   + ranking["exports"] + reward["exports"],
        "textFields": loading["textFields"] + ranking["textFields"] + reward["textFields"],
    }
    source = os.path.join(CONTENT, "ui", "main.json")
    os.makedirs(os.path.dirname(source), exist_ok=True)
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        json.dump(description, f, indent=1)
        f.write("\n")
    subprocess.run([sys.executable, "-B", CLIP_TOOL, source, os.path.join(CONTENT, MAIN_CLIP)], check=True)


# The material library (models/MaterialRecords.h): described material records that the importers take by
# name instead of the model file's own material. The home walk imports the prop with it.
MATERIAL_LIBRARY = "models/materials.json"


def write_material_library():
    library = {"materials": [
        {"name": "crate_wood", "shader": "toon", "blend": 4, "features": ["culling", "rimLit"],
         "parameters": [
             {"property": "diffuse", "kind": 2, "type": 2, "vector": [0.8, 0.6, 0.4, 1.0]},
             {"property": "rimColor", "kind": 2, "type": 2, "vector": [1.0, 0.9, 0.5, 1.0]},
             {"property": "factor", "kind": 1, "type": 1, "number": 0.5}]},
    ]}
    path = os.path.join(CONTENT, MATERIAL_LIBRARY)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        json.dump(library, f, indent=1)
        f.write("\n")


def write_particle_images():
    # The particle images and their meta files (the texture ids the effect library lists).
    import make_particle_images
    make_particle_images.main(os.path.join(CONTENT, "textures", "particles"))


def write_sound():
    # The sample sounds are synthesised by make_sounds.py (through libsndfile). Its Ogg files carry a
    # random stream serial, so they are made only into the checkout's own folders, never into another
    # folder (the generated-set check would see a difference, and the checkout's files would change).
    if os.path.normpath(CONTENT) != os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")):
        return
    import make_sounds
    make_sounds.main()


# The rating table: the expected result in ten-thousandths for each rating difference -1000 .. 1000,
# 10000 / (1 + 10^(d / 400)) rounded, stored enciphered (src/data/RatingUpdate.h): "QLRT", version 1, the
# seed, the count, the big-endian values with every byte scrambled by the data library's byte writer
# generator, then the CRC-32 of the plain value bytes.
RATING_TABLE_SEED = 0x5EED0175


def write_rating_table():
    import zlib
    values = []
    for d in range(-1000, 1001):
        expected = 10000.0 / (1.0 + 10.0 ** (d / 400.0))
        values.append(int(expected + 0.5))  # the values are positive: round half away from zero
    plain = b"".join(struct.pack(">i", v) for v in values)
    state = RATING_TABLE_SEED
    body = bytearray()
    for byte in plain:
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        body.append((byte ^ (state >> 16) ^ 0xA5) & 0xFF)
    data = (b"QLRT" + bytes([1]) + struct.pack(">IH", RATING_TABLE_SEED, len(values)) + bytes(body) +
            struct.pack(">I", zlib.crc32(plain) & 0xFFFFFFFF))
    with open(os.path.join(CONTENT, "data", "rating_table.bin"), "wb") as out:
        out.write(data)


# ---------------------------------------------------------------------------------------------------
# Graph documents: content/graphs/*.graph are written by hand; their links are kept as one {from, to}
# object per link (port ids as signed 32-bit numbers). A flat id list (from, to, from, to ...) of an older
# document is turned into that form.
# ---------------------------------------------------------------------------------------------------

FLAT_LINKS = re.compile(r'^([ \t]*)"links":\[([-0-9,\s]*)\]', re.M)


def graph_links_as_objects(text):
    def objects(match):
        indent, body = match.group(1), match.group(2)
        ids = [int(v) for v in body.replace(" ", "").replace("\n", "").replace("\t", "").split(",") if v]
        if len(ids) % 2 != 0:
            raise ValueError("odd link list in a graph document")
        if not ids:
            return indent + '"links":[]'
        signed = [v - (1 << 32) if v >= (1 << 31) else v for v in ids]
        lines = [f'{indent}\t{{"from":{signed[i]},"to":{signed[i + 1]}}}' for i in range(0, len(signed), 2)]
        return indent + '"links":[\n' + ",\n".join(lines) + "\n" + indent + "]"
    return FLAT_LINKS.sub(objects, text)


def write_graphs():
    source = os.path.join(schema.ROOT, "content", "graphs")
    target = os.path.join(CONTENT, "graphs")
    os.makedirs(target, exist_ok=True)
    for name in sorted(os.listdir(source)):
        if not name.endswith(".graph"):
            continue
        with open(os.path.join(source, name), encoding="utf-8") as f:
            text = graph_links_as_objects(f.read())
        with open(os.path.join(target, name), "w", encoding="utf-8", newline="") as f:
            f.write(text)


# ---- the purchase bubbles of the character screens (screens/rewards/CharacterPurchase.h) ----
# Two exports, the confirmation bubble and the top-up bubble: the bubble's face stands above its origin
# (the bubble is placed at the top centre of the button it was opened for), with the title and the price
# clip, which becomes the bubble's button. The price clip holds the price tag's main amount child (icon and
# text) and the counter badge (its count field).
PURCHASE_BUBBLE_CLIP = "ui/purchase_bubble.qc"
text("TID_PURCHASE_CONFIRM_TITLE", "Buy this character?", "Diesen Charakter kaufen?", "Acheter ce personnage ?")
text("TID_PURCHASE_TOP_UP_TITLE", "Not enough gems: get more?", "Nicht genug Edelsteine: mehr holen?",
     "Pas assez de gemmes : en obtenir ?")
text("TID_PURCHASE_NOT_ENOUGH_PREMIUM", "Not enough gems", "Nicht genug Edelsteine", "Pas assez de gemmes")
text("TID_PURCHASE_NOT_ENOUGH_TRACK", "Not enough tokens", "Nicht genug Marken", "Pas assez de jetons")
text("TID_PURCHASE_OWNED", "You own this character already", "Du hast diesen Charakter schon",
     "Tu as déjà ce personnage")
text("TID_PURCHASE_TRACK_PREMIUM", "Not available on this track", "Auf dieser Strecke nicht erhältlich",
     "Indisponible sur ce parcours")
text("TID_PURCHASE_UNLOCK_AT", "Unlocks at <COUNT> points", "Ab <COUNT> Punkten freigeschaltet",
     "Débloqué à <COUNT> points")
text("TID_PURCHASE_NEEDS_RARE_ONE", "Own <COUNT> more rare character first",
     "Besitze zuerst <COUNT> weiteren seltenen Charakter", "Obtiens d'abord <COUNT> autre personnage rare")
text("TID_PURCHASE_NEEDS_RARE_MANY", "Own <COUNT> more rare characters first",
     "Besitze zuerst <COUNT> weitere seltene Charaktere", "Obtiens d'abord <COUNT> autres personnages rares")
text("TID_PURCHASE_REFUSED", "Cannot buy now (<CODE>)", "Jetzt nicht kaufbar (<CODE>)",
     "Achat impossible pour l'instant (<CODE>)")
text("TID_PURCHASE_REFUSED_7", "Not released yet", "Noch nicht erschienen", "Pas encore sorti")
# The caption of a reward shown in a slot clip (screens/rewards/RewardScreenOps.h).
text("TID_REWARD_SLOT_CAPTION", "Reward", "Belohnung", "Récompense")


def purchase_bubble_clip():
    def clip(id_, children):
        return {"id": id_, "frames": 1, "frameRate": 24, "children": children}
    shapes = [{"id": 1, "rects": [[-120, -110, 120, 0, "#f4f0e0ff"]]},   # the bubble's face
              {"id": 2, "rects": [[-70, -22, 70, 22, "#30a050ff"]]},     # the price button's face
              {"id": 3, "rects": [[-10, -10, 10, 10, "#40c0f0ff"]]},     # the currency icon
              {"id": 4, "rects": [[-24, -12, 24, 12, "#c04040ff"]]}]     # the counter badge
    fields = [{"id": 20, "text": "", "box": (-100, -12, 100, 12)},   # the title
              {"id": 21, "text": "", "box": (-40, -10, 40, 10)}]     # an amount, the badge's count
    timelines = [clip(30, [{"id": 3, "name": "icon", "x": -50}, {"id": 21, "name": "text"}]),   # price_main
                 clip(31, [{"id": 4}, {"id": 21, "name": "count"}]),                            # the badge
                 clip(32, [{"id": 2}, {"id": 30, "name": "price_main"}, {"id": 31, "name": "badge"}]),
                 clip(33, [{"id": 1}, {"id": 20, "name": "title", "y": -84}, {"id": 32, "name": "price", "y": -40}])]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines,
            "exports": [{"name": "purchase_bubble", "id": 33}, {"name": "top_up_bubble", "id": 33}]}


def write_purchase_bubble_clip_file():
    source = os.path.join(CONTENT, "ui", "purchase_bubble.json")
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        json.dump(purchase_bubble_clip(), f, indent=1)
        f.write("\n")
    subprocess.run([sys.executable, "-B", CLIP_TOOL, source, os.path.join(CONTENT, PURCHASE_BUBBLE_CLIP)], check=True)


# ---- the track popup (screens/home/TrackPopup.h) ----
# The popup's content (close button, the tab strip with its two tab buttons, the list button and the three
# label buttons), the centre part over the screen (track_parts_a0: the strip's placeholder and the summary
# page), the strip's item and its closing item. The popup clip authors a shadow above the content, which the
# popup lifts on top. A tab button has a selected and a normal frame, a label and two markers; the second
# tab also carries the badge (frames off / on, its count).
TRACK_POPUP_CLIP = "ui/track_popup.qc"
text("TID_TRACK_TAB_SUMMARY", "Road", "Weg", "Route")
text("TID_TRACK_TAB_CHARACTERS", "Characters", "Figuren", "Personnages")
text("TID_TRACK_LIST", "List", "Liste", "Liste")
text("TID_TRACK_HINT", "Win trophies to unlock", "Gewinne Pokale zum Freischalten", "Gagne des trophées pour débloquer")
text("TID_TRACK_LIST_HINT_SUMMARY", "All rewards", "Alle Belohnungen", "Toutes les récompenses")
text("TID_TRACK_LIST_HINT_CHARACTERS", "All characters", "Alle Figuren", "Tous les personnages")
text("TID_TRACK_POINTER", "See who comes next", "Sieh, wer als Nächstes kommt", "Vois qui arrive ensuite")
text("TID_TRACK_SUMMARY", "Your road so far", "Dein bisheriger Weg", "Ta route jusqu'ici")
text("TID_TRACK_END", "More soon", "Bald mehr", "Bientôt plus")


def track_popup_clip():
    def clip(id_, children, frames=1, labels=None):
        c = {"id": id_, "frames": frames, "frameRate": 24, "children": children}
        if labels:
            c["labels"] = labels
        return c
    shapes = [{"id": 1, "rects": [[-480, -260, 480, 260, "#1c2438f0"]]},   # the popup's face
              {"id": 2, "rects": [[-70, -20, 70, 20, "#3c78c8ff"]]},       # a tab's face
              {"id": 3, "rects": [[-6, -6, 6, 6, "#e0b040ff"]]},           # a marker
              {"id": 4, "rects": [[-12, -12, 12, 12, "#c04040ff"]]},       # the badge, the close button
              {"id": 5, "rects": [[-50, -18, 50, 18, "#30a050ff"]]},       # the list button
              {"id": 6, "rects": [[-90, -16, 90, 16, "#f4f0e0ff"]]},       # a label button
              {"id": 7, "rects": [[-440, -90, 440, 90, "#ffffff18"]]},     # the strip's placeholder
              {"id": 8, "rects": [[0, -80, 160, 80, "#2a3450ff"]]},        # an item
              {"id": 9, "rects": [[0, -80, 120, 80, "#405070ff"]]},        # the closing item
              {"id": 10, "rects": [[-480, -260, 480, 260, "#00000060"]]}]  # the face's shadow
    fields = [{"id": 20, "text": "", "box": (-60, -10, 60, 10)},    # labels, counts
              {"id": 21, "text": "", "box": (-200, -12, 200, 12)}]  # the summary's text
    timelines = [clip(30, [{"id": 4}]),                                                  # the close button
                 clip(31, [{"id": 2}, {"id": 20, "name": "label"}, {"id": 3, "name": "mark_new", "x": 60, "y": -14},
                           {"id": 3, "name": "mark_lock", "x": -60, "y": -14}], 2, ["selected", "normal"]),
                 clip(32, [{"id": 4}, {"id": 20, "name": "text"}], 2, ["off", "on"]),    # the badge
                 clip(33, [{"id": 2}, {"id": 20, "name": "label"}, {"id": 3, "name": "mark_new", "x": 60, "y": -14},
                           {"id": 3, "name": "mark_lock", "x": -60, "y": -14},
                           {"id": 32, "name": "badge", "x": 64, "y": -18}], 2, ["selected", "normal"]),
                 clip(34, [{"id": 31, "name": "tab_summary", "x": -80}, {"id": 33, "name": "tab_characters", "x": 80}]),
                 clip(35, [{"id": 5}, {"id": 20, "name": "label"}]),                     # list button, label
                 clip(36, [{"id": 6}, {"id": 20, "name": "text"}]),                      # a label with its text
                 clip(37, [{"id": 1}, {"id": 30, "name": "close_btn", "x": 450, "y": -230},
                           {"id": 34, "name": "tab_strip", "y": -210},
                           {"id": 35, "name": "list_btn", "x": 380, "y": 220},
                           {"id": 36, "name": "hint_label", "y": 150},
                           {"id": 36, "name": "list_hint_summary", "x": 240, "y": 180},
                           {"id": 35, "name": "list_hint_characters", "x": 240, "y": 140}]),
                 # The popup: the shadow is authored above the content; the popup lifts the content on top.
                 clip(38, [{"id": 37, "name": "content"}, {"id": 10, "name": "shadow", "x": 10, "y": 10}]),
                 clip(39, [{"id": 21, "name": "summary_text"}]),                         # the summary page
                 clip(40, [{"id": 7, "name": "track_strip", "y": 10}, {"id": 39, "name": "summary_page", "y": 10}]),
                 clip(41, [{"id": 8}, {"id": 20, "name": "name", "x": 80}]),             # an item
                 clip(42, [{"id": 9}, {"id": 20, "name": "name", "x": 60}]),             # the closing item
                 # The shortcut popup (kind 151): its content with the close button and the shortcut button.
                 clip(43, [{"id": 6}, {"id": 30, "name": "close_btn", "x": 100, "y": -30},
                           {"id": 35, "name": "shortcut_btn", "y": 40}]),
                 clip(44, [{"id": 43, "name": "content"}])]
    return {"shapes": shapes, "textFields": fields, "timelines": timelines,
            "exports": [{"name": "track_popup", "id": 38}, {"name": "track_parts_a0", "id": 40},
                        {"name": "track_item", "id": 41}, {"name": "track_item_end", "id": 42},
                        {"name": "track_shortcut", "id": 44}]}


def write_track_popup_clip_file():
    source = os.path.join(CONTENT, "ui", "track_popup.json")
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        json.dump(track_popup_clip(), f, indent=1)
        f.write("\n")
    subprocess.run([sys.executable, "-B", CLIP_TOOL, source, os.path.join(CONTENT, TRACK_POPUP_CLIP)], check=True)


if __name__ == "__main__":
    write_tables()
    write_rating_table()
    write_texts()
    write_startup_files()
    write_patch()
    write_sound()
    write_particle_images()
    write_clip_file()
    write_startup_clip_file()
    write_theme_clip_file()
    write_entry_art_clip_file()
    write_tile_effects_clip_file()
    write_item_badge_clip_file()
    write_confirm_popup_clip_file()
    write_row_action_bubble_clip_file()
    write_track_widget_clip_file()
    write_home_popups_clip_file()
    write_group_popups_clip_file()
    write_item_card_clip_file()
    write_item_icon_clip_file()
    write_purchase_bubble_clip_file()
    write_track_popup_clip_file()
    write_stage_scene()
    write_battle_screen_clip_files()
    write_material_library()
    write_graphs()
    print(f"wrote {len(TABLES)} tables and {len(TEXTS)} text keys to {CONTENT}")
