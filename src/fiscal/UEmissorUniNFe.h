// The emitter kind that hands every operation to the outside transmitter UniNFe through the
// company's folders: it writes a request file into the send folder and waits for the
// authorised document, the answer or the error report that the program leaves in its other
// folders. The note itself is signed and transmitted by the outside program.
#pragma once

#include "fiscal/UEmissorNFe.h"
#include "fiscal/UTrocaArquivosNFe.h"

#include <QVariant>

class TConexao;

class TEmissorUniNFe : public TEmissorNFe
{
public:
    enum TTipoCampoRetorno : int { tcTexto, tcDataHora };

    // Checks the company's folders (and, for downloading, the certificate settings), makes the
    // singleton when there is none and configures it.
    static TEmissorNFe *GetInstance(TTipoVendaXML tipoVenda, TConexao &conector, TTipoOperacao tipoOperacao);

    TReturnString GetCaminhoXML(TTipoXML TipoXML, const QString &chave, const QString &numCCe) override;
    TReturnInteger CancelarNFe(const QString &motivo) override;
    TReturnInteger CartaCorrecaoEletronica(int nSeqEvento, const QString &texto) override;
    TReturnBoolean Enviar(int ALote, bool Imprimir, bool Sincrono) override;
    // The outside program keeps the archive: nothing to write.
    bool GravarXML(const QString &PathNomeArquivo) override;
    bool GravarEvento(TTipoEventoNFe TipoEvento, const QString &PathNomeArquivo) override;
    TReturnBoolean InutilizarSequencia(const QString &ACNPJ, const QString &AJustificativa, int AModelo, int ASerie,
                                       int ANumeroInicial, int ANumeroFinal) override;
    TReturnBoolean VerificarNFe() override;
    bool DuplicidadeNFe() override { return UltimoCStat == 204; }
    TReturnBoolean ConsultaServico() override;
    TReturnList<QString> GetXMLsPeriodo(const QDate &aInicio, const QDate &aFim) override;

    // A value of an answer file: the first of the answer groups found (DadosLoteNfe, infRec,
    // retConsSitNFe when `consulta` is set, protNFe, retEvento, infInut, retConsStatServ), then
    // the first element `tag` inside it. Missing file, group or tag: an invalid value.
    static QVariant LerTagRetorno(const QString &arquivo, TTipoCampoRetorno tipo, const QString &tag, bool consulta);
    // The event's time stamp with the zone's real offset at that moment.
    static QString DhEvento(const QDateTime &agora);

    // The pace of the waits (1 s, 150 checks for a note, 30 for the rest).
    static TEsperaArquivosNFe &Espera();

    // The status code of the last refused note since GetInstance.
    int UltimoCStat = 0;
    QString FormatoSubPastas = QStringLiteral("yyyymm");

protected:
    TSituacaoNFe TransmitirNota(const TNotaNFe &nota, const QByteArray &xml, int ALote, bool Sincrono) override;
    TSituacaoNFe ConsultarSituacao(const QString &chave) override;
    // In a folder of its own under the outside program's archive, out of its period folders.
    TReturnString GetCaminhoPendente(const QString &chave) override;

private:
    friend class TEmissorNFe;
    TEmissorUniNFe() = default;

    struct TConsultaArquivo
    {
        enum TFim { Resposta, Erro, TempoEsgotado, Recusado } Fim = TempoEsgotado;
        QString cStat, xMotivo, arquivo;
    };
    // Writes K-ped-sit.xml and waits for K-sit.xml or K-sit.err.
    TConsultaArquivo Consultar(const QString &chave, int tpEmis);
    // Writes SUB\\K-nfe.xml and SUB\\K-procNFe.xml with the protocol of a consultation's answer;
    // empty when both were written, else the reason.
    QString Arquivar(TNotaNFe &nota, const QString &resposta);
    // The cancellation or the correction letter of the loaded note, arguments checked.
    TReturnInteger Evento(bool cancelamento, int nSeqEvento, const QString &texto);
    QString Sub(const QDate &data) const;
    QString Pasta(const QString &valor) const;
    qint64 ProximoLote() const;
    void GuardarLote(qint64 lote) const;
    bool Ocupar(QString &mensagem);

    TConexao *m_conexao = nullptr;
    bool m_ocupado = false;
    // The message of the last transmission, as the outside program gave it.
    QString m_textoEnvio;
    bool m_transmitiu = false;
    QString m_arquivoAutorizado;
};
