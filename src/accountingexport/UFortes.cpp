#include "accountingexport/UFortes.h"

#include "accountingexport/UEmail.h"
#include "accountingexport/URegCAB.h"
#include "accountingexport/URegCTC.h"
#include "accountingexport/URegGRP.h"
#include "accountingexport/URegNFM.h"
#include "accountingexport/URegNOP.h"
#include "accountingexport/URegNVC.h"
#include "accountingexport/URegPAR.h"
#include "accountingexport/URegPRO.h"
#include "accountingexport/URegUND.h"
#include "accountingexport/uRegCPE.h"
#include "accountingexport/uRegDSS.h"
#include "accountingexport/uRegESI.h"
#include "core/CodePages.h"
#include "core/ErrorLog.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UCatalogoConfig.h"
#include "core/UMensagens.h"
#include "core/ufrmStatus.h"
#include "fiscal/URegimeICMS.h"
#include "shell/UVariaveisGlobais.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QSaveFile>
#include <QThread>

namespace {

const QString kCaption = QStringLiteral("Fortes - SPED");

const QStringList &Linhas(const QStringList *erros)
{
    static const QStringList vazia;
    return erros ? *erros : vazia;
}

// Closes the progress window however Salvar ends.
struct TFechaProgresso
{
    ~TFechaProgresso() { HideProgress(); }
};

} // namespace

void PausaFortes(int milissegundos)
{
    if (milissegundos <= 0) {
        return;
    }
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < milissegundos) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

TFortes::TFortes(TConexao &conexao)
    : CAB(std::make_unique<TCAB>()), PAR(std::make_unique<TPAR>(conexao)), GRP(std::make_unique<TGRP>(conexao)),
      UND(std::make_unique<TUND>(conexao)), NOP(std::make_unique<TNOP>(conexao)), PRO(std::make_unique<TPRO>(conexao)),
      NFM(std::make_unique<TNFM>(conexao)), NVC(std::make_unique<TNVC>(conexao)), CPE(std::make_unique<TCPE>(conexao)),
      CTC(std::make_unique<TCTC>(conexao)), ESI(std::make_unique<TESI>(conexao)), DSS(std::make_unique<TDSS>(conexao)),
      m_conexao(conexao)
{
}

TFortes::~TFortes() = default;

int TFortes::ContarPassos() const
{
    return 6 + (GerarEntradas ? 2 : 0) + (GerarSaidasNF ? 3 : 0) + (GerarCTCs ? 1 : 0) + (GerarISSEntradas ? 1 : 0) +
           (GerarISSSaidas ? 1 : 0);
}

bool TFortes::NomeValido(const QString &texto)
{
    if (texto.isEmpty()) {
        return false;
    }
    for (const QChar c : texto) {
        const bool ascii = c.unicode() < 128;
        if (!(ascii && (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')))) {
            return false;
        }
    }
    return true;
}

QByteArray TFortes::Codificar(const QStringList &linhas, QStringList &semForma)
{
    QByteArray bytes;
    for (int n = 0; n < linhas.size(); ++n) {
        const QString &linha = linhas.at(n);
        for (int i = 0; i < linha.size(); ++i) {
            const QChar c = linha.at(i);
            const char b = CodificarCaractere(c, TPaginaCodigo::pc1252);
            if (b == '?' && c != QLatin1Char('?')) {
                uint codigo = c.unicode();
                if (c.isHighSurrogate() && i + 1 < linha.size() && linha.at(i + 1).isLowSurrogate()) {
                    codigo = QChar::surrogateToUcs4(c, linha.at(i + 1));
                    ++i; // one mark for the pair
                }
                semForma << QStringLiteral("linha %1: U+%2")
                                .arg(n + 1)
                                .arg(QString::number(codigo, 16).rightJustified(4, QLatin1Char('0')).toUpper());
            }
            bytes.append(b);
        }
        bytes.append("\r\n");
    }
    return bytes;
}

void TFortes::Passo(const QString &titulo)
{
    ShowProgress(kCaption, titulo, QString(), 0);
}

void TFortes::Juntar(const QStringList &erros)
{
    ArqErros << erros;
}

void TFortes::Gravar(const QString &sufixo, const QList<const QStringList *> &partes)
{
    QStringList linhas;
    for (const QStringList *parte : partes) {
        linhas << *parte;
    }
    // The trailer counts every line of the file, itself included.
    linhas << QStringLiteral("TRA|") + QString::number(linhas.size() + 1);
    const QString arquivo = fNomeBase + sufixo + QStringLiteral(".fs");
    QStringList semForma;
    const QByteArray bytes = Codificar(linhas, semForma);
    const QString nome = arquivo.section(QLatin1Char('/'), -1);
    for (const QString &s : semForma) {
        ArqErros << nome + QStringLiteral(": caractere sem forma em Windows-1252 escrito como \"?\", ") + s;
    }
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        throw Exception(QStringLiteral("TFortes.Salvar: não foi possível gravar o arquivo ") + arquivo +
                        QStringLiteral(": ") + f.errorString());
    }
    fArqGerados << arquivo;
}

void TFortes::SalvarEntradas()
{
    NFM->DtInicio = DataInicio;
    NFM->DtFim = DataFim;
    NFM->Estabelecimento = Estabelecimento;
    NFM->ModoMovimentacao = QStringLiteral("E");
    NVC->DtInicio = DataInicio;
    NVC->DtFim = DataFim;
    NVC->Estabelecimento = Estabelecimento;
    NVC->ModoMovimentacao = QStringLiteral("E");
    Passo(QStringLiteral("Gerando Notas Fiscais de Entrada"));
    NFM->Gerar();
    StepProgress(PausaPasso);
    Passo(QStringLiteral("Gerando Registro de NFVCs de Entrada"));
    NVC->Gerar();
    StepProgress(PausaPasso);
    Juntar(Linhas(NFM->GetStrErros()));
    Juntar(Linhas(NVC->GetStrErros()));
    Gravar(QStringLiteral("_ENTRADAS"),
           {CAB.get(), PAR.get(), GRP.get(), UND.get(), NOP.get(), PRO.get(), NFM.get(), NVC.get()});
}

void TFortes::SalvarSaidasNF()
{
    NFM->DtInicio = DataInicio;
    NFM->DtFim = DataFim;
    NFM->Estabelecimento = Estabelecimento;
    NFM->ModoMovimentacao = QStringLiteral("S");
    NVC->DtInicio = DataInicio;
    NVC->DtFim = DataFim;
    NVC->Estabelecimento = Estabelecimento;
    NVC->ModoMovimentacao = QStringLiteral("S");
    CPE->DtInicio = DataInicio;
    CPE->DtFim = DataFim;
    CPE->Estabelecimento = Estabelecimento;
    CPE->EhSimples = Empresa.CRT != 3;
    CPE->CstComOrigem = RegimeICMS::UsaCST(Empresa.CRT);
    CPE->UFEmpresa = Empresa.UF;
    Passo(QStringLiteral("Gerando Notas Fiscais de Saída"));
    NFM->Gerar();
    StepProgress(PausaPasso);
    Passo(QStringLiteral("Gerando Registro de NFVCs de Saída"));
    NVC->Gerar();
    StepProgress(PausaPasso);
    Passo(QStringLiteral("Gerando registros CF-e"));
    CPE->Gerar();
    StepProgress(PausaPasso);
    Juntar(Linhas(NFM->GetStrErros()));
    Juntar(Linhas(NVC->GetStrErros()));
    Juntar(Linhas(CPE->GetStrErros()));
    Gravar(QStringLiteral("_SAIDAS_NF"),
           {CAB.get(), PAR.get(), GRP.get(), UND.get(), NOP.get(), PRO.get(), NFM.get(), NVC.get(), CPE.get()});
}

void TFortes::SalvarCTC()
{
    CTC->DtInicio = DataInicio;
    CTC->DataFim = DataFim;
    CTC->Estabelecimento = Estabelecimento;
    Passo(QStringLiteral("Conhecimentos de Transporte de Carga"));
    CTC->Gerar();
    StepProgress(PausaPasso);
    Juntar(Linhas(CTC->GetStrErros()));
    Gravar(QStringLiteral("_CTC"), {CAB.get(), PAR.get(), CTC.get()});
}

void TFortes::SalvarISSEntradas()
{
    ESI->DtInicio = DataInicio;
    ESI->DtFim = DataFim;
    ESI->Estabelecimento = Estabelecimento;
    Passo(QStringLiteral("Entrada - (Serviços ISS)"));
    ESI->Gerar();
    StepProgress(PausaPasso);
    Juntar(Linhas(ESI->GetStrErros()));
    Gravar(QStringLiteral("_ISSENTRADAS"), {CAB.get(), PAR.get(), GRP.get(), PRO.get(), ESI.get()});
}

void TFortes::SalvarISSSaidas()
{
    DSS->DtInicio = DataInicio;
    DSS->DtFim = DataFim;
    DSS->Estabelecimento = Estabelecimento;
    Passo(QStringLiteral("Saídas - Serviços (ISS)"));
    DSS->Gerar();
    StepProgress(PausaPasso);
    Juntar(Linhas(DSS->GetStrErros()));
    Gravar(QStringLiteral("_ISSSAIDAS"), {CAB.get(), PAR.get(), GRP.get(), PRO.get(), DSS.get()});
}

QString TFortes::Salvar(const QString &Caminho)
{
    if (!NomeValido(CodigoFortes)) {
        throw Exception(QStringLiteral("TFortes.Salvar: o código da empresa deve ter apenas letras, números, \"-\" e "
                                       "\"_\"."));
    }
    if (!Estabelecimento.isEmpty() && !NomeValido(Estabelecimento)) {
        throw Exception(QStringLiteral("TFortes.Salvar: o estabelecimento deve ter apenas letras, números, \"-\" e "
                                       "\"_\"."));
    }
    fArqGerados.clear();
    fNomeBase = Caminho + CodigoFortes + QLatin1Char('_') + DataInicio.toString(QStringLiteral("ddMMyyyy")) +
                QLatin1Char('_') + DataFim.toString(QStringLiteral("ddMMyyyy"));

    CAB->NomeSistemaOrigem = NomeSistemaOrigem;
    CAB->CodigoFortes = CodigoFortes;
    CAB->DataInicio = DataInicio;
    CAB->DataFim = DataFim;
    CAB->Comentario = Comentario;
    UND->DtInicio = DataInicio;
    UND->DtFim = DataFim;
    PAR->DtInicio = DataInicio;
    PAR->DtFim = DataFim;
    PRO->DtInicio = DataInicio;
    PRO->DtFim = DataFim;
    PRO->Tipo = TTipoPRO::tpSped;

    TFechaProgresso fecha;
    ShowProgress(kCaption, QStringLiteral("Iniciando Exportação"), QStringLiteral("..."), ContarPassos());
    PausaFortes(PausaInicio);

    const std::pair<UBaseFortes::TEscritorFortes *, const char *> registros[] = {
        {CAB.get(), "Gerando Cabeçalho"},
        {PAR.get(), "Gerando Registros de Participantes"},
        {GRP.get(), "Gerando Registro de Grupos de Produtos"},
        {UND.get(), "Gerando Registros de Unidades"},
        {NOP.get(), "Gerando Registro de Naturezas de Operação"},
        {PRO.get(), "Gerando Registro de Produtos"},
    };
    for (const auto &[escritor, titulo] : registros) {
        Passo(QString::fromUtf8(titulo));
        escritor->Gerar();
        StepProgress(PausaPasso);
    }
    for (const auto &registro : registros) {
        Juntar(Linhas(registro.first->GetStrErros()));
    }

    if (GerarEntradas) {
        SalvarEntradas();
    }
    if (GerarSaidasNF) {
        SalvarSaidasNF();
    }
    if (GerarCTCs) {
        SalvarCTC();
    }
    if (GerarISSEntradas) {
        SalvarISSEntradas();
    }
    if (GerarISSSaidas) {
        SalvarISSSaidas();
    }

    if (ArqErros.isEmpty()) {
        ShowProgress(kCaption, QStringLiteral("Exportação concluída com Sucesso!"), QStringLiteral(" "), 0);
        if (ShowMessageBox(QStringLiteral("Local do arquivo:\r") + Caminho + QStringLiteral("\r\r") +
                               QStringLiteral("Deseja ir para o local do arquivo?"),
                           QStringLiteral("Arquivo gerado com sucesso!"),
                           MsgFlags::InformationYesNo) == MsgResult::Yes) {
            ShowInExplorer(Caminho);
        }
        return Caminho;
    }

    ShowProgress(kCaption, QStringLiteral("Erro ao Exportar Aquivo SPED!"), QStringLiteral(" "), 0);
    const QString arquivoErros = SaveToLogFolder(QStringLiteral("erros_fortes.txt"), ArqErros);
    fArqGerados.clear();
    fArqGerados << arquivoErros;
    QFont fonte;
    fonte.setBold(true);
    fonte.setPixelSize(16);
    ShowTimedMessage(QStringLiteral("O sistema encontrou ERROS na exportação.") + QStringLiteral("\r") +
                         QStringLiteral("O arquivo do SPED NÂO foi gerado."),
                     QStringLiteral("Arquivo de Erros"), 5, &fonte, tmAviso, false, QColor(Qt::red));
    if (ShowMessageBox(QStringLiteral("Deseja ver o arquivo de ERROS?"), QStringLiteral("Arquivo de ERROS"),
                       MsgFlags::Warning | 4) == MsgResult::Yes) {
        ShowInExplorer(arquivoErros);
    }
    return QString();
}

void TFortes::EnvEmail()
{
    // Without a server or a control mailbox nobody would receive the notice.
    const QString servidor = CfgText(m_conexao, Cfg::AvisoArquivos_ServidorSMTP).trimmed();
    const QString controle = CfgText(m_conexao, Cfg::AvisoArquivos_EmailControle).trimmed();
    if (servidor.isEmpty() || controle.isEmpty() || !CriarEmail) {
        return;
    }
    std::unique_ptr<TEmail> mail = CriarEmail();
    mail->NomeRemetente = CfgText(m_conexao, Cfg::AvisoArquivos_NomeRemetente);
    mail->EmailRemetente = CfgText(m_conexao, Cfg::AvisoArquivos_EmailRemetente);
    mail->Usuario = CfgText(m_conexao, Cfg::AvisoArquivos_UsuarioEmail);
    mail->Senha = CfgText(m_conexao, Cfg::AvisoArquivos_SenhaEmail);
    mail->Host = servidor;
    mail->Porta = CfgInt(m_conexao, Cfg::AvisoArquivos_PortaEmail);
    mail->Destinatarios << controle;
    if (!Empresa.Contador.EMail.trimmed().isEmpty()) {
        mail->Destinatarios << Empresa.Contador.EMail.trimmed();
    }
    const QString competencia = DataInicio.toString(QStringLiteral("yyyy_MM"));
    mail->Assunto = QStringLiteral("Arquivo de Movimentação SPED/Fortes: ") + RazaoSocial +
                    QStringLiteral(" Competência: ") + competencia;
    mail->Corpo << QStringLiteral("O Arquivo de Movimentação SPED/Fortes da Empresa ") + RazaoSocial +
                       QStringLiteral(" da Competência ") + competencia + QStringLiteral(" se encontra no site ") +
                       CfgText(m_conexao, Cfg::AvisoArquivos_SiteArquivos) +
                       QStringLiteral(", Menu Área Restrita -> SPED.");
    mail->Enviar();
    if (mail->EnvioConcluido) {
        ShowMessageBox(QStringLiteral("Email enviado com sucesso."), QStringLiteral("Email"), MsgFlags::Information);
    }
}
