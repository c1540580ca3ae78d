// The rules of the counter sale's close without its widgets: the coupon kind the settings give,
// the fiscal limits, the header's customer snapshot, the kind after the print question, the
// authorised CF-e file of a key, and the emission after the close-sale dialog (storing and
// finishing, the receipt, NFC-e and CF-e paths, the emission failure, the card confirmations and
// the promissory notes). The counter-sale window feeds it what the operator typed and does the
// resets; tests drive it with the stand-in devices.
#pragma once

#include "core/Currency.h"
#include "core/UConfiguracoes.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uReturnCustom.h"
#include "devices/USat.h"
#include "sales/uVenda.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class ATEF;
class TConexao;
class TEmissorNFe;
class TVendaDto;

namespace FechamentoVendaBalcao {

// The settings a close reads, kept on this thread for the connection and answered from memory only
// inside a use whose start found the stamp of their rows unchanged (read again otherwise). The
// stamp as a scalar subquery, for the close's first exchange.
QString SqlMarcaConfiguracoes(const TConexao &conexao);
// A use for one close, with the stamp that exchange read (empty: read here). Null when the
// settings could not be read: each is then read on its own.
std::unique_ptr<TConfigGuardada::TUso> UsarConfiguracoes(TConexao &conexao, const QByteArray &marca = {});

// CF-e when a SAT or MF-e is set up, NFC-e when its emission is on (it wins), else non-fiscal.
TTipoEmissaoDocumento TipoConfigurado(bool satLigado, bool nfceLigado);
// The message that refuses the total, empty when it passes: an NFC-e above 10.000,00 needs a
// registered customer; a CF-e of 10.000,00 or more is refused whatever the customer.
QString LimiteFiscal(Currency total, int idCliente, bool satLigado, bool nfceLigado);
// A fiscal coupon that is not printed becomes non-fiscal, except on an MF-e workstation.
TTipoEmissaoDocumento TipoParaImpressao(TTipoEmissaoDocumento tipo, bool imprimir, bool mfe);

enum class TCampoCliente { Nenhum, CpfCnpj, Bairro, Logradouro, Numero };
struct TClienteDigitado
{
    QString Nome, CpfCnpj;
    bool CidadeEscolhida = false;
    QString Bairro, Logradouro, Numero;
};
struct TErroCliente
{
    TCampoCliente Campo = TCampoCliente::Nenhum;
    QString Mensagem;
};
// The CPF/CNPJ as typed, reduced to digits and letters in upper case.
QString CpfCnpjDigitado(const QString &texto);
// Fills the snapshot of a sale without a registered customer from the header; nothing is
// changed when a check fails (the caller gives the sale its snapshot object). A CPF/CNPJ
// typed without a name is ignored.
TErroCliente AplicarCliente(TVendaDto &venda, const TClienteDigitado &c);

// The authorised CF-e file of a key in the SAT XML folder: <pasta>/CF-e/Aut/<yyyymm>/<key>-cfe.xml.
// A key not of 44 digits (after the device's "CFe", when it has one) or a month not of six
// digits is refused.
TReturnString CaminhoCFe(const QString &pastaXML, const QString &mes, const QString &chave);
// The cancellation reason: at least 15 characters once trimmed.
bool MotivoValido(const QString &motivo);

// The CF-e the SAT issued for a stored sale (key, number and serial), kept on the sale's row and
// committed before the sale is finished with it; an empty key when none was issued.
struct TCFeEmitido
{
    QString Chave;
    int Numero = 0;
    qint64 Serie = 0;
    // The SAT session the sale was last sent under and the device it went to
    // (TSat::IdentificacaoEquipamento); 0 and empty when it never left or the device said it
    // issued nothing.
    int Sessao = 0;
    QString Equipamento;
};
TCFeEmitido CFeEmitido(TConexao &conexao, qint64 idVenda);
// The sale other than `idVenda` that holds the coupon `chave`, 0 when none (read under lock).
qint64 VendaDoCFe(TConexao &conexao, const QString &chave, qint64 idVenda);
// Writes it on the sale's row (the caller commits); raises with the database's message, and
// when another sale already holds that coupon.
void GravarCFeEmitido(TConexao &conexao, qint64 idVenda, const TCFeEmitido &cfe);
// Writes the session a sale is about to be sent under and its device (the caller commits before
// sending); session 0 frees the sale of a device that said it issued nothing.
void GravarSessaoCFe(TConexao &conexao, qint64 idVenda, int sessao, const QString &equipamento);

// How the emission ended: the sale done and the window reset; stopped with the sale kept in the
// window; the sale stored with its coupon still to be issued, or cancelled (the window reset).
enum class TFimEmissao { Concluida, Parada, Pendente, Cancelada };

class TEmissaoVendaBalcao
{
public:
    TEmissaoVendaBalcao(TVenda &venda, TConexao &conexao);

    QString Titulo;
    bool MFe = false;
    int EquipamentoSAT = 0;
    // The running TEF client while TEF is on; null otherwise.
    ATEF *Tef = nullptr;
    ISat Sat;
    // The emitter of NFC-e emission (raises with its message when it cannot be made).
    std::function<TEmissorNFe *()> ObterEmissor;
    // What the window does: mark the ticket's sale record, reset for the next sale.
    std::function<void()> FinalizarRap;
    std::function<void()> NovaVenda;
    // The print of each path; by default the sale's receipt, the emitter's and the SAT's.
    std::function<void()> ImprimirRecibo;
    std::function<void()> ImprimirPromissoria;

    // Steps 13 to 18 of the close for the coupon kind, after the dialog's OK.
    TFimEmissao Emitir(TTipoEmissaoDocumento tipo, bool imprimir, bool tefPendente);
    // The close up to its commit, without sending or printing anything: the checks of the coupon
    // kind, the sale and its documents stored (an NFC-e's number and key taken last) and
    // committed. Concluida once committed; Parada with the message shown otherwise.
    TFimEmissao Gravar(TTipoEmissaoDocumento tipo, bool tefPendente);
    // Confirms each card transaction (once per close), rewriting the pending file after each,
    // then prints each receipt once (a failed one again alone, until printed or given up) and
    // ends the list.
    void ConfirmarTransacoesTEF(bool tefPendente);

private:
    // Gravar's steps; `tipo` comes out as the kind the sale was stored for, `emissor` (when
    // `comEmissor`) the emitter an NFC-e needs, obtained after its checks.
    TFimEmissao gravar(TTipoEmissaoDocumento &tipo, TEmissorNFe *&emissor, bool tefPendente, bool comEmissor);
    TFimEmissao emitirNFCe(TEmissorNFe &emissor, bool imprimir, bool tefPendente);
    TFimEmissao emitirCFe();
    TFimEmissao falhaEmissao(const QString &mensagem, bool tefPendente, bool enviada);
    void imprimirVenda(TTipoEmissaoDocumento tipo, bool imprimir, TEmissorNFe *emissor, bool tefPendente);
    void commit();
    void rollback();
    void confirmarTEF(bool tefPendente);
    // Names the stored sale in the card transactions' pending file; raises when it cannot be written.
    void anotarVendaTEF(bool tefPendente);
    // Runs `gravar` (a store that commits nothing); on a failure rolls back and puts the sale's
    // keys back as they were, and when the failure was a lock conflict with another workstation
    // runs it again, a few times. Returns the message to show, empty on success.
    QString tentarGravacao(const std::function<TReturnBoolean()> &gravar);

    TVenda &fVenda;
    TConexao &fConexao;
    bool fTefConfirmado = false;
    // The close's work since its last commit point (open while Emitir runs).
    std::unique_ptr<TUnidadeTrabalho> fUnidade;
};

} // namespace FechamentoVendaBalcao
