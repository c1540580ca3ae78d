// The MDF-e emitter kind that hands every operation to the outside transmitter UniNFe through the
// company's folders: it writes a request file into the send folder and waits for the archived
// manifest, the answer or the error report the program leaves in its other folders. UniNFe signs,
// transmits and archives; the manifest's bytes stay pending here until the outcome is definite.
#pragma once

#include "fiscal/UEmissorMDFe.h"
#include "fiscal/UTrocaArquivosNFe.h"

#include <QVariant>

class TConexao;

class TEmissorUniNFeMDFe : public TEmissorMDFe
{
public:
    enum TTipoCampoRetorno : int { tcTexto, tcDataHora };

    // Checks the company's folders (except for toEnvioEmail), makes the singleton when there is
    // none, configures it, reads the sub-folder format and clears UltimoCStat.
    static TEmissorMDFe *GetInstance(TConexao &conector, TTipoOperacao tipoOperacao);

    // The file of a key in the outside program's archive: the sub-folder of the key's month.
    TReturnString CaminhoPelaChave(TTipoXMLMDFe TipoXML, const QString &chave) override;
    // The reason must have 15 to 255 characters (the layout's xJust).
    TReturnInteger CancelarMDFe(const QString &motivo) override;
    TReturnInteger EncerrarMDFe(int UF, int Cidade) override;
    TReturnBoolean Enviar(int ALote, bool Imprimir) override;
    TReturnBoolean VerificarMDFe() override;
    bool DuplicidadeMDFe() override { return UltimoCStat == 204; }
    TReturnBoolean ConsultaServico() override;
    // The outside program keeps the archive: nothing to write.
    bool GravarXML(const QString &PathNomeArquivo) override;
    bool GravarEvento(TTipoEventoMDFe TipoEvento, const QString &PathNomeArquivo) override;

    // A value of an answer file: the first answer group found (DadosLoteNfe, infRec,
    // retConsSitMDFe when `consulta` is set, protMDFe, retEventoMDFe, retEvento, infInut,
    // retConsStatServMDFe), then the first element `tag` inside it; invalid when missing.
    static QVariant LerTag(const QString &arquivo, TTipoCampoRetorno tipo, const QString &tag, bool consulta);

    // The pace of the waits (1 s through a local event loop; 150 checks for a send, 30 else).
    static TEsperaArquivosNFe &Espera();

    // The status code of the last refused send since GetInstance.
    int UltimoCStat = 0;
    QString FormatoSubPastas = QStringLiteral("yyyymm");

protected:
    TSituacaoMDFe TransmitirMDFe(const TManifestoMDFe &manifesto, const QByteArray &xml, int ALote) override;
    TSituacaoMDFe ConsultarSituacao(const QString &chave) override;
    // In a folder of its own under the outside program's archive, out of its period folders.
    TReturnString CaminhoPendente(const QString &chave) override;

private:
    friend class TEmissorMDFe;
    TEmissorUniNFeMDFe() = default;

    struct TConsultaArquivo
    {
        enum TFim { Resposta, Erro, TempoEsgotado, Falha } Fim = TempoEsgotado;
        QString cStat, xMotivo, arquivo;
    };
    // Writes K-ped-sit.xml and waits for K-sit.xml or K-sit.err.
    TConsultaArquivo Consultar(const QString &chave, int tpEmis);
    // Writes SUB/K-mdfe.xml and SUB/K-procMDFe.xml with the protocol of a consultation's answer
    // (an authorised file the outside program archived is kept); empty when done, else why not.
    QString Arquivar(TManifestoMDFe &manifesto, const QByteArray &xmlEnviado, const TProtMDFe &protocolo);
    TReturnInteger Evento(bool cancelamento, const QString &motivo, int UF, int Cidade);
    QString Sub(const QDate &data) const;
    bool Ocupar(QString &mensagem) const;

    bool m_ocupado = false;
    bool m_transmitiu = false;
    QString m_textoEnvio;
    QString m_arquivoAutorizado;
};
