[Всё подряд]
NumberOfEntries=4
File1=http://ice1.somafm.com/groovesalad-128-mp3
Title1=SomaFM Groove Salad
File2=http://ice1.somafm.com/dronezone-128-mp3
Title2=SomaFM Drone Zone
File3=http://stream.live.vc.bbcmedia.co.uk/bbc_world_service
Title3=BBC World Service
File4=http://icecast.radiofrance.fr/fip-midfi.mp3
Title4=FIP
Version=2
