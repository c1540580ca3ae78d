// What the two outside transmitters (the one that watches folders and the one that takes command
// files) share: the wait for answer files with its injectable interval, count and clock; the
// company's folder values (stored for a Windows host, ending in a backslash) as local paths; the
// checks that keep keys, CNPJs and numbers from turning into paths; and the decoding of the texts
// the outside programs answer with.
#pragma once

#include "fiscal/UEmissorNFe.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <initializer_list>

// How an operation waits for its answer. The defaults are the outside programs' own pace; tests
// shorten the interval and put their peer into Dormir.
// A pause that keeps the window alive: a local event loop ended by a timer (user input waits).
void PausarComEventosNFe(int ms);

struct TEsperaArquivosNFe
{
    int IntervaloMs = 1000;
    int ChecagensEnvio = 150;           // for a note
    int ChecagensOutras = 30;           // for every other operation
    std::function<void(int ms)> Dormir; // empty: a blocking sleep
    std::function<QDateTime()> Agora;   // empty: the local clock

    void Pausar() const;
    QDateTime Momento() const;
    // Runs `verificar` up to `checagens` times with a pause between two runs; true as soon as
    // it answers true.
    bool Aguardar(int checagens, const std::function<bool()> &verificar) const;
};

// Marks an emitter busy for one operation (a second one started while it waits is refused, as
// the loaded document must not serve two calls) and hides the status window on every way out.
class TOcupacaoTrocaNFe
{
public:
    explicit TOcupacaoTrocaNFe(bool &ocupado);
    ~TOcupacaoTrocaNFe();
    TOcupacaoTrocaNFe(const TOcupacaoTrocaNFe &) = delete;
    TOcupacaoTrocaNFe &operator=(const TOcupacaoTrocaNFe &) = delete;

private:
    bool &m_ocupado;
};

namespace TrocaArquivosNFe {

// A folder value as stored ("C:\\UniNFe\\Envio\\" or "/srv/troca/envio\\") as a local path
// without the trailing separator; empty stays empty.
QString PastaLocal(const QString &valor);
// The folder joined with a file name; the name must be a plain name (no separator, no "..").
QString Caminho(const QString &pasta, const QString &nome);
bool PastaExiste(const QString &valor);

// A 44-character access key: digits, with letters only in the issuer's CNPJ.
bool ChaveValida(const QString &chave);
// The same for a manifest's key (model 58).
bool ChaveMDFeValida(const QString &chave);
// A CNPJ without its punctuation, letters in upper case: 14 characters of A-Z and 0-9, or empty.
QString CnpjLimpo(const QString &cnpj);
bool SoDigitos(const QString &texto);

// The text of an answer or an error report: UTF-8 (Latin-1 when it is not) with the XML
// character entities (the five of XML, numeric ones and the accented letters) turned back.
QString Decodificar(const QByteArray &bytes);
QString DecodificarEntidades(const QString &texto);
// Only the named accented-letter entities, so that an XML reader can take the text.
QByteArray TrocarEntidadesAcentos(const QByteArray &bytes);
// A file's bytes up to the fiscal XML cap; empty when it cannot be read.
QByteArray LerArquivo(const QString &arquivo, bool *lido = nullptr);
// Writes through a temporary name and a rename, so the peer never sees half a file.
bool GravarArquivo(const QString &arquivo, const QByteArray &dados, QString *erro = nullptr);
// Text placed inside an element or an attribute value.
QString EscaparXML(const QString &texto);

// The arguments of a cancellation (`nSeqEvento` not used) or of a correction letter for the
// `notas` notes loaded, checked in the order of their messages; empty when they are sound.
QString ChecarEvento(qsizetype notas, bool cancelamento, int nSeqEvento, const QString &texto);
// What a consultation's status says of the note: 100 authorised, 217 unknown to the authority,
// cancelled or denied (101, 110, 151, 301-303) closed, anything else undecided.
TSituacaoNFe::TEstado EstadoConsulta(const QString &cStat);

// The voiding of a number range, its arguments checked in the order of their messages ("Informe
// o CNPJ.", ...) and then against what the identifier can hold: the identifier "ID" + the UF code
// of `codCidade` + the year of `agora` as two digits + the CNPJ + the model + the series (3
// digits) + the first and the last number (9 digits each), which also names its files.
struct TInutilizacaoNFe
{
    QString cUF, ano, cnpj, id;
    QString erro; // empty when the arguments are sound
};
TInutilizacaoNFe Inutilizacao(const QString &ACNPJ, const QString &AJustificativa, int AModelo, int ASerie,
                              int ANumeroInicial, int ANumeroFinal, const QString &codCidade, const QDateTime &agora);

// A date/time format of the settings (the Windows form: "yyyymm", "mm" for the month, "nn" for
// minutes) applied to a date; a result that is not a plain folder name falls back to "yyyymm".
QString FormatarSubpasta(const QString &formato, const QDate &data);

} // namespace TrocaArquivosNFe
