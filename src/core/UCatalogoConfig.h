// The settings-table catalogue: every group and key of `configuracoes` with the default a
// reader assumes while the row is missing, its kind and its meaning, and the typed readers
// and writers that take a catalogue entry, so no caller repeats a group, key or default.
#pragma once

#include "core/Currency.h"
#include "core/UConfiguracoes.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <initializer_list>

class TConexao;

namespace Cfg {

// How the value is stored and read.
enum TTipo {
    Texto,
    Inteiro,     // decimal digits, "-" for negatives
    Decimal,     // decimal comma ("0,00"), read as Currency
    Booleano,    // "True" / "False"
    FlagSN,      // "S" / "N"; database triggers and SQL texts read these directly
    Codigo,      // the code of a coded list item; "0" or empty means none
    Hora,        // "hh:nn:ss"
    Data,        // "dd/mm/yyyy", or "dd/mm/yyyy hh:nn:ss" where a moment is kept
    Embaralhado, // the program's scrambled form (table 2 of the scrambler)
    Segredo,     // kept protected by SetConfig; GetConfig gives the plain password
};

// Where group and key come from.
enum TForma {
    Fixa,          // as written in the entry
    ChaveVariavel, // the caller names the whole key
    PrefixoChave,  // the entry's key followed by a part the caller names
    GrupoProduto,  // the group is the product code
};

// Defaults that depend on the moment or on the installation: the reader computes them.
enum TPadraoCalculado {
    SemCalculo,
    Agora,                  // the current moment
    Hoje,                   // today
    PrimeiroDiaMesAnterior, // first day of the previous month
    UltimoDiaMesAnterior,   // last day of the previous month
    InicioDeOntem,          // 24 hours before the start of today
    PastaPrograma,          // the program folder
    DoChamador,             // company data the caller has (state, CNPJ): passed as an explicit default
};

struct TConfigEntry
{
    const char *grupo;
    const char *chave;
    const char *padrao; // nullptr: no built-in value (read as empty, zero or no date)
    TTipo tipo;
    const char *significado;
    const char *padrao2 = nullptr; // the default some other reader assumes (see CfgPadrao2)
    TPadraoCalculado calculado = SemCalculo;
    TForma forma = Fixa;

    constexpr TConfigEntry Padrao2(const char *p) const
    {
        TConfigEntry e = *this;
        e.padrao2 = p;
        return e;
    }
    constexpr TConfigEntry Calculado(TPadraoCalculado c) const
    {
        TConfigEntry e = *this;
        e.calculado = c;
        return e;
    }
    constexpr TConfigEntry Forma(TForma f) const
    {
        TConfigEntry e = *this;
        e.forma = f;
        return e;
    }
};

constexpr TConfigEntry Item(const char *grupo, const char *chave, const char *padrao, TTipo tipo,
                            const char *significado)
{
    return TConfigEntry{grupo, chave, padrao, tipo, significado};
}

// clang-format off
// One row per group and key: constant name, then the entry. Where two readers assume
// different defaults, Padrao2 holds the second reader's (settings screen / printing,
// NF-e builder / settings screen, and so on, as each meaning says).
#define UCATALOGOCONFIG_ITENS(X) \
    X(InfoGeral_AlterarPrecoCompra, Item("InfoGeral", "AlterarPrecoCompra", "False", Booleano, "Saving an incoming note updates the purchase price of its products.")) \
    X(InfoGeral_BloquearCpfCnpjRepetido, Item("InfoGeral", "BloquearCpfCnpjRepetido", "False", Booleano, "The person record refuses a CPF or CNPJ that another person already has.")) \
    X(InfoGeral_NaoExigirCpfCnpj, Item("InfoGeral", "NaoExigirCpfCnpj", "False", Booleano, "The person record does not require a CPF or CNPJ.")) \
    X(InfoGeral_OtimizarListaProdutos, Item("InfoGeral", "OtimizarListaProdutos", "False", Booleano, "Product lists and the product search open empty and load rows only when the user searches.")) \
    X(InfoGeral_ControleDoCaixa, Item("InfoGeral", "ControleDoCaixa", "False", Booleano, "Sales require an open cash register of the operator.")) \
    X(InfoGeral_BatimentoDoCaixa, Item("InfoGeral", "BatimentoDoCaixa", "True", Booleano, "Closing a register requires the cash count.")) \
    X(InfoGeral_InformarMotivoDiferenca, Item("InfoGeral", "InformarMotivoDiferenca", "True", Booleano, "The cash count asks for the reason of a difference.")) \
    X(InfoGeral_arqConfigUniNFe, Item("InfoGeral", "arqConfigUniNFe", "", Texto, "Path of the outside transmitter's configuration file (UniNfeConfig.xml) of this company.")) \
    X(InfoGeral_tpEmissao, Item("InfoGeral", "tpEmissao", "1", Codigo, "Emission type of NF-e and NFC-e: \"1\" normal, \"6\" contingency SVC-AN, \"7\" contingency SVC-RS, \"9\" NFC-e off-line contingency. The first run writes 1.")) \
    X(InfoGeral_dhEntradaContingencia, Item("InfoGeral", "dhEntradaContingencia", nullptr, Data, "Moment at which the emission type was last saved; the NF-e builder uses it as the contingency entry time.").Calculado(Agora)) \
    X(InfoGeral_motivoContingencia, Item("InfoGeral", "motivoContingencia", "SEFAZ indisponível", Texto, "Reason of the contingency written into contingency documents.").Padrao2("")) \
    X(InfoGeral_MostrarPrecoCusto, Item("InfoGeral", "MostrarPrecoCusto", "1", Inteiro, "0 shows the cost price in the product search (\"Sim\"), 1 hides it (\"Não\").")) \
    X(InfoGeral_TipoDesconto, Item("InfoGeral", "TipoDesconto", "0", Inteiro, "Discount given per sale (0, \"Por Venda\") or per item (1, \"Por Item\") in sale orders.")) \
    X(InfoGeral_SenhaDesconto, Item("InfoGeral", "SenhaDesconto", "", Embaralhado, "Password that releases a discount at the authorisation prompt.")) \
    X(InfoGeral_SenhaCliente, Item("InfoGeral", "SenhaCliente", "", Embaralhado, "Password that releases a sale to a customer in debt.")) \
    X(InfoGeral_codContasCaixaVenda, Item("InfoGeral", "codContasCaixaVenda", "", Codigo, "Cash account of sale receipts.")) \
    X(InfoGeral_codContaCaixaFrete, Item("InfoGeral", "codContaCaixaFrete", "", Codigo, "Cash account of freight; kept by the free settings screen only.")) \
    X(InfoGeral_codContaCaixaComissaoTerceiros, Item("InfoGeral", "codContaCaixaComissaoTerceiros", "", Codigo, "Cash account of commissions paid to outside parties (\"Conta Caixa Comissão Terceiros\").")) \
    X(InfoGeral_codContasCaixaRT, Item("InfoGeral", "codContasCaixaRT", "", Codigo, "Cash account shown as \"Conta Caixa RT\", used by the sale object.")) \
    X(InfoGeral_codContaCaixaEstorno, Item("InfoGeral", "codContaCaixaEstorno", "", Codigo, "Cash account of reversals.")) \
    X(InfoGeral_codContasCaixaTaxaCartao, Item("InfoGeral", "codContasCaixaTaxaCartao", "", Codigo, "Cash account of card fees.")) \
    X(InfoGeral_codContasCaixaSuprimento, Item("InfoGeral", "codContasCaixaSuprimento", "", Codigo, "Cash account of register supplies.")) \
    X(InfoGeral_codContasCaixaSangria, Item("InfoGeral", "codContasCaixaSangria", "", Codigo, "Cash account of register withdrawals.")) \
    X(InfoGeral_codContasCaixaBatEntrada, Item("InfoGeral", "codContasCaixaBatEntrada", "", Codigo, "Cash account of a cash-count surplus.")) \
    X(InfoGeral_codContasCaixaBatSaida, Item("InfoGeral", "codContasCaixaBatSaida", "", Codigo, "Cash account of a cash-count shortage.")) \
    X(InfoGeral_codContasCaixaDespesa, Item("InfoGeral", "codContasCaixaDespesa", "", Codigo, "Cash account last used for an expense launched at the counter.")) \
    X(InfoGeral_idCaixaSuprimentoSangria, Item("InfoGeral", "idCaixaSuprimentoSangria", "0", Codigo, "Register that receives supplies and withdrawals by default.")) \
    X(InfoGeral_valorCaixaSuprimento, Item("InfoGeral", "valorCaixaSuprimento", "0", Decimal, "Amount of the last register supply, offered again.")) \
    X(InfoGeral_ModoVenda, Item("InfoGeral", "ModoVenda", "0", Codigo, "Sale mode: \"0\" Varejo (retail), \"1\" Atacado (wholesale), \"2\" Atacarejo (both); chooses the price that sales use.")) \
    X(InfoGeral_TipoComissao, Item("InfoGeral", "TipoComissao", "0", Codigo, "Commission mode: \"0\" Normal, \"4\" Parcela Única (commission in one instalment).")) \
    X(InfoGeral_idEstoquePadraoVenda, Item("InfoGeral", "idEstoquePadraoVenda", "", Codigo, "Stock location from which sales take stock.").Padrao2("1")) \
    X(InfoGeral_idPrecoPadraoVenda, Item("InfoGeral", "idPrecoPadraoVenda", "", Codigo, "Default price table: \"0\" the standard price, a table key, or \"T\" all tables.")) \
    X(InfoGeral_especie, Item("InfoGeral", "especie", "", Texto, "Default species of transported volumes on notes.")) \
    X(InfoGeral_marca, Item("InfoGeral", "marca", "", Texto, "Default brand of transported volumes on notes.")) \
    X(InfoGeral_infCplNFe, Item("InfoGeral", "infCplNFe", "", Texto, "Additional information (infCpl) of NF-e documents; line break as carriage return and line feed.").Padrao2("EMPRESA OPTANTE PELO SIMPLES NACIONAL.\r\nDOCUMENTO FISCAL NÃO GERA DIREITO A CRÉDITO FISCAL DE ICMS.")) \
    X(InfoGeral_primeiroAgendamento, Item("InfoGeral", "primeiroAgendamento", "08:00:00", Hora, "First hour of the service schedule and consultation hour lists.")) \
    X(InfoGeral_ultimoAgendamento, Item("InfoGeral", "ultimoAgendamento", "18:00:00", Hora, "Last hour of those lists.")) \
    X(InfoGeral_BloquearEstoqueNegativo, Item("InfoGeral", "BloquearEstoqueNegativo", "True", Booleano, "Sales and stock exits that would make stock negative are refused. The first run writes True.")) \
    X(InfoGeral_RecalcPrecoVenda, Item("InfoGeral", "RecalcPrecoVenda", "False", Booleano, "Saving an incoming note recalculates the sale prices of its products.")) \
    X(InfoGeral_ObrigadoSPEDA, Item("InfoGeral", "ObrigadoSPEDA", "True", Booleano, "The company must deliver the SPED file: the SPED reminder runs and the fiscal fields that SPED needs are required.")) \
    X(InfoGeral_PrasoCancelamento, Item("InfoGeral", "PrasoCancelamento", "120", Inteiro, "Hours after emission within which an NF-e may be cancelled (\"Prazo cancel. (hs)\").")) \
    X(InfoGeral_PrasoCancelamentoMDFE, Item("InfoGeral", "PrasoCancelamentoMDFE", "7", Inteiro, "The same limit for the MDF-e; no screen writes it.")) \
    X(InfoGeral_FormatoSubPastas, Item("InfoGeral", "FormatoSubPastas", "yyyymm", Texto, "Date format of the monthly subfolders in the outside transmitter's folders.")) \
    X(InfoGeral_ObterImpVenda, Item("InfoGeral", "ObterImpVenda", "False", Booleano, "The product screens take the sale taxes from the product's own record (\"Obter impostos de venda apartir do cadastro\").")) \
    X(InfoGeral_ObterImpCompra, Item("InfoGeral", "ObterImpCompra", "False", Booleano, "The same for purchase taxes; goods receipt honours it.")) \
    X(InfoGeral_ImagemPesquisaProduto, Item("InfoGeral", "ImagemPesquisaProduto", "False", Booleano, "The product search shows the product's picture.")) \
    X(InfoGeral_CaminhoBoletoBanco, Item("InfoGeral", "CaminhoBoletoBanco", "", Texto, "Folder of boleto remittance files.")) \
    X(InfoGeral_GerarRemessa, Item("InfoGeral", "GerarRemessa", "False", Booleano, "Last state of \"Gerar Arquivo de Remessa\" on the boleto screens: printing boletos also generates the remittance file.")) \
    X(InfoGeral_NumeroRemessa, Item("InfoGeral", "NumeroRemessa", "0", Inteiro, "Number of the last remittance file.")) \
    X(InfoGeral_UsarDataFixa, Item("InfoGeral", "UsarDataFixa", "False", Booleano, "The bank return screen keeps a fixed write-off date.")) \
    X(InfoGeral_PastaCargaBalancas, Item("InfoGeral", "PastaCargaBalancas", "", Texto, "Folder of the label-scale load files.")) \
    X(InfoGeral_MesSPED, Item("InfoGeral", "MesSPED", "", Texto, "Month (\"mm/yyyy\") in which a SPED or accounting file was last generated. When the company is obliged to SPED, from the third day of a month whose text differs from it the main window arms the SPED reminder.")) \
    X(InfoGeral_mes_sped_gerado_automatico, Item("InfoGeral", "mes_sped_gerado_automatico", nullptr, Texto, "Month (\"mm/yyyy\") of the same generation, written beside MesSPED; no reader.")) \
    X(InfoGeral_IBPTaxSemestre, Item("InfoGeral", "IBPTaxSemestre", "-1", Inteiro, "Semester of the tax-burden table last loaded into the fiscal classification table.")) \
    X(InfoGeral_IBPTaxURL, Item("InfoGeral", "IBPTaxURL", nullptr, Texto, "Address of the tax-burden table file of the company's state.").Calculado(DoChamador)) \
    X(InfoGeral_url, Item("InfoGeral", "url", nullptr, Texto, "Address of the web service that the program update and the accounting export call; a setting without a built-in value.")) \
    X(NFe_EmissorNFe, Item("NFe", "EmissorNFe", "1", Inteiro, "Emitter of NF-e, NFC-e and MDF-e: 0 the system's own (\"Próprio\"), 1 the outside transmitter UniNFe, 2 the outside monitor program (\"Monitor\").")) \
    X(NFe_pastaSchemas, Item("NFe", "pastaSchemas", "", Texto, "Folder of the XML schemas. The first run writes the path of the subfolder \"Schemas\" of the program's folder when that subfolder exists.")) \
    X(NFe_TipoCertificado, Item("NFe", "TipoCertificado", "1", Inteiro, "Certificate source: 0 an A1 certificate file with its password, 1 a certificate chosen by serial number from the system certificate store (A1 or A3).")) \
    X(NFe_CaminhoCertificado, Item("NFe", "CaminhoCertificado", "", Texto, "Path of the A1 certificate file (.pfx).")) \
    X(NFe_SenhaCertificado, Item("NFe", "SenhaCertificado", "", Segredo, "Password of the A1 certificate file.")) \
    X(NFe_numeroSerieCertificado, Item("NFe", "numeroSerieCertificado", "", Texto, "Serial number of the certificate in the store.")) \
    X(NFe_httpIndy, Item("NFe", "httpIndy", "False", Booleano, "Web-service calls go through the alternative HTTP client instead of the default one.")) \
    X(NFe_AjustarAguardarEmissao, Item("NFe", "AjustarAguardarEmissao", "True", Booleano, "The waiting time before asking for a batch result adjusts itself.")) \
    X(NFe_AguardarEmissao, Item("NFe", "AguardarEmissao", "1000", Inteiro, "Milliseconds to wait before asking for the result of a sent batch.")) \
    X(NFe_TentativaEmissao, Item("NFe", "TentativaEmissao", "5", Inteiro, "Number of attempts to fetch the result.")) \
    X(NFe_IntervaloEmissao, Item("NFe", "IntervaloEmissao", "1000", Inteiro, "Milliseconds between attempts.")) \
    X(NFe_TimeOut, Item("NFe", "TimeOut", "15000", Inteiro, "Web-service time-out in milliseconds.")) \
    X(NFe_VersaoNFe, Item("NFe", "VersaoNFe", "1", Inteiro, "Layout version: 0 layout 3.10, any other value the current layout.")) \
    X(NFe_SSLType, Item("NFe", "SSLType", "5", Inteiro, "TLS version of the web-service calls in the fiscal components' numbering; 5 is TLS 1.2.")) \
    X(NFe_ArquivoCA, Item("NFe", "ArquivoCA", "", Texto, "CA bundle (PEM) that verifies the tax authorities' servers; it must hold the ICP-Brasil roots, which the system's bundle lacks.")) \
    X(NFe_PastaCertificados, Item("NFe", "PastaCertificados", "", Texto, "Folder of the A1 certificate files (.pfx, .p12) where certificate source 1 finds the certificate of the stored serial number; each file opens with the certificate password.")) \
    X(NFe_ArquivoEnderecos, Item("NFe", "ArquivoEnderecos", "", Texto, "Table of the authorities' web-service addresses (one line per model, UF, environment and service, \"EnderecosNFe.txt\" of the program folder when empty).")) \
    X(NFe_ImpSaidaIcms, Item("NFe", "ImpSaidaIcms", "False", Booleano, "The note screen fills the ICMS of outgoing notes by itself.")) \
    X(NFe_ImpSaidaICmsSt, Item("NFe", "ImpSaidaICmsSt", "False", Booleano, "The same for ICMS ST.")) \
    X(NFe_ImpSaidaFcp, Item("NFe", "ImpSaidaFcp", "False", Booleano, "The same for FCP.")) \
    X(NFe_ImpSaidaFcpSt, Item("NFe", "ImpSaidaFcpSt", "False", Booleano, "The same for FCP ST.")) \
    X(NFe_ImpSaidaFcpStRet, Item("NFe", "ImpSaidaFcpStRet", "False", Booleano, "The same for FCP ST withheld.")) \
    X(NFe_SaidaPis, Item("NFe", "SaidaPis", "False", Booleano, "The same for PIS.")) \
    X(NFe_SaidaCofins, Item("NFe", "SaidaCofins", "False", Booleano, "The same for COFINS.")) \
    X(NFe_SaidaIpi, Item("NFe", "SaidaIpi", "False", Booleano, "The same for IPI.")) \
    X(NFe_EstoquePadraoUSO, Item("NFe", "EstoquePadraoUSO", "", Codigo, "Stock location of use-and-consumption requests; \"0\" means all locations.")) \
    X(NFe_EstoquePadraoEnt, Item("NFe", "EstoquePadraoEnt", "", Codigo, "Stock location that NF-e entries (goods receipt, imported supplier notes, transfers between stores) propose; \"0\" means all.")) \
    X(NFe_EstoquePadraoSaida, Item("NFe", "EstoquePadraoSaida", "", Codigo, "Stock location that NF-e exits propose; \"0\" means all.")) \
    X(NFe_idLote, Item("NFe", "idLote", "0", Inteiro, "Last batch number used by the UniNFe emitter for cancellations and correction letters.")) \
    X(NFe_RespTecCNPJ, Item("NFe", "RespTecCNPJ", "", Texto, "CNPJ (14 characters) of the company technically responsible for the system, written into the responsible-technician group of notes issued in PE, TO, SC, PR, MS and AM.")) \
    X(NFe_RespTecContato, Item("NFe", "RespTecContato", "", Texto, "Contact person of that company.")) \
    X(NFe_RespTecEmail, Item("NFe", "RespTecEmail", "", Texto, "E-mail address of that company.")) \
    X(NFe_RespTecFone, Item("NFe", "RespTecFone", "", Texto, "Telephone of that company (digits).")) \
    X(NFCe_ativado, Item("NFCe", "ativado", "False", Booleano, "NFC-e is in use (\"Usar NFC-e\"): the counter sale may emit NFC-e and the product screens ask for the NFC-e CFOP.")) \
    X(NFCe_natOp, Item("NFCe", "natOp", "0", Codigo, "Nature of operation of NFC-e sales (key of `nat_op`).")) \
    X(NFCe_CSC, Item("NFCe", "CSC", "", Segredo, "NFC-e security code (CSC) whose hash the QR code carries; kept protected. While no row is stored the company's old column `empresa`.`csc` is read, and the settings screen's next save moves it here and clears the column (CfgCscNFCe).")) \
    X(NFCe_cfop, Item("NFCe", "cfop", "5102", Codigo, "Default CFOP of the items of the movement that records an NFC-e sale; no screen writes it.")) \
    X(SAT_assinatura, Item("SAT", "assinatura", "", Texto, "Signature of the software house for the SAT device (signAC).")) \
    X(SAT_Sat_ChaveAcessoValidador, Item("SAT", "Sat_ChaveAcessoValidador", "", Segredo, "Access key of the MF-e card-payment validator; kept protected, a value stored in the clear is still read.")) \
    X(SAT_Sat_DiretorioXML, Item("SAT", "Sat_DiretorioXML", nullptr, Texto, "Base folder of the CF-e XML files.").Calculado(PastaPrograma)) \
    X(SAT_Sat_IndRateio, Item("SAT", "Sat_IndRateio", "False", Booleano, "ISSQN apportionment indicator of CF-e sales.")) \
    X(SAT_Sat_PaginaDeCodigo, Item("SAT", "Sat_PaginaDeCodigo", "0", Inteiro, "Code page of the device's texts.")) \
    X(SAT_Sat_RegTrib, Item("SAT", "Sat_RegTrib", "0", Inteiro, "Tax regime of the issuer, in the fiscal components' numbering.")) \
    X(SAT_Sat_RegTribIssqn, Item("SAT", "Sat_RegTribIssqn", "5", Inteiro, "Special ISSQN regime, in the fiscal components' numbering.")) \
    X(SAT_Sat_TpAmb, Item("SAT", "Sat_TpAmb", "1", Inteiro, "Environment, in the fiscal components' numbering (0 production, 1 homologation).")) \
    X(SAT_Sat_versaoDadosEnt, Item("SAT", "Sat_versaoDadosEnt", "", Texto, "Version of the sale layout sent to the device.")) \
    X(SAT_DeliveryVFPe, Item("SAT", "DeliveryVFPe", "False", Booleano, "The close-sale dialog offers the delivery option of the payment validator (\"Liberar Delivery VFPe\").")) \
    X(SAT_Sat_CnpjSoftwareHouse, Item("SAT", "Sat_CnpjSoftwareHouse", "", Texto, "CNPJ of the software house that the SAT signature (signAC) was issued for, sent in every CF-e; no built-in value, the installer sets it.")) \
    X(SAT_Sat_ParesHomologacao, Item("SAT", "Sat_ParesHomologacao", "", Texto, "Homologation pairs of the SAT test kits, \"emitter CNPJ=software-house CNPJ\" entries separated by \";\" (punctuation and blanks ignored): a company whose CNPJ is the emitter of a pair sends that pair's software-house CNPJ instead of Sat_CnpjSoftwareHouse.")) \
    X(SAT_Sat_NomeSoftwareHouse, Item("SAT", "Sat_NomeSoftwareHouse", "", Texto, "Software house's name printed on the CF-e extract.")) \
    X(SAT_Sat_SiteSoftwareHouse, Item("SAT", "Sat_SiteSoftwareHouse", "", Texto, "Software house's web address printed on the CF-e extract.")) \
    X(SAT_Sat_CpfConsumidorTeste, Item("SAT", "Sat_CpfConsumidorTeste", "", Texto, "CPF of the consumer of the SAT end-to-end test sale; empty sends the test without a consumer.")) \
    X(SAT_Sat_NomeConsumidorTeste, Item("SAT", "Sat_NomeConsumidorTeste", "", Texto, "Name of that consumer.")) \
    X(TEF_CodigoLoja, Item("TEF", "CodigoLoja", "00000000", Texto, "Store code at the card-payment network; one value serves both TEF clients.")) \
    X(TEF_NomeSoftwareHouse, Item("TEF", "NomeSoftwareHouse", nullptr, Texto, "Name of the point-of-sale software's maker that the TEF client is told at start; the program's own name while unset.").Calculado(DoChamador)) \
    X(TEF_CNPJSoftwareHouse, Item("TEF", "CNPJSoftwareHouse", "", Texto, "CNPJ of the point-of-sale software's maker, passed to the SiTef client with the company's CNPJ.")) \
    X(TEF_ChaveRequisicao, Item("TEF", "ChaveRequisicao", "", Texto, "Request key that the close-sale screen sends with a payment to the card-payment service.")) \
    X(Email_NomeRemetente, Item("Email", "NomeRemetente", "Digite o Remetente", Texto, "Sender name of mails with fiscal documents and of the system's mails.").Padrao2("")) \
    X(Email_EmailRemetente, Item("Email", "EmailRemetente", "remetente@example.com", Texto, "Sender address.").Padrao2("")) \
    X(Email_UsuarioEmail, Item("Email", "UsuarioEmail", "", Texto, "Login of the SMTP account.")) \
    X(Email_SenhaEmail, Item("Email", "SenhaEmail", nullptr, Segredo, "Password of the SMTP account.")) \
    X(Email_PortaEmail, Item("Email", "PortaEmail", "587", Inteiro, "SMTP port; the first run writes \"587\".")) \
    X(Email_ServidorSMTP, Item("Email", "ServidorSMTP", nullptr, Texto, "SMTP server; a setting without a built-in value.")) \
    X(Email_ArquivoCA, Item("Email", "ArquivoCA", "", Texto, "CA bundle (PEM) that verifies the SMTP server of the fiscal documents' mail; the system's bundle when empty.")) \
    X(contas_DiasAtrazo, Item("contas", "DiasAtrazo", "0", Inteiro, "Days of delay that are disregarded before fine and interest apply.")) \
    X(contas_multa, Item("contas", "multa", "0", Decimal, "Fine in percent, charged once on a late payment.").Padrao2("0,00")) \
    X(contas_juros, Item("contas", "juros", "0", Decimal, "Interest in percent per day of delay.").Padrao2("0,00")) \
    X(contas_MultaJurosRelatorios, Item("contas", "MultaJurosRelatorios", "False", Booleano, "Reports of accounts show the fine and interest due.")) \
    X(contas_DiasAntecipado, Item("contas", "DiasAntecipado", "0", Inteiro, "Days of early payment that the discount rule takes into account.")) \
    X(contas_desconto, Item("contas", "desconto", "0", Decimal, "Discount in percent per day of early payment.").Padrao2("0,00")) \
    X(contas_NovaParcela, Item("contas", "NovaParcela", "False", Booleano, "A payment below the amount due leaves the remainder as a new instalment without asking (\"Gerar uma nova parcela\"); when off, the write-off asks.")) \
    X(contas_DiasAddVencimento, Item("contas", "DiasAddVencimento", "0", Inteiro, "Days added to the due date of that new instalment.")) \
    X(contas_tipoPgtoRetornoBoleto, Item("contas", "tipoPgtoRetornoBoleto", nullptr, Codigo, "Payment type last chosen for writing off accounts from a bank return; no reader.")) \
    X(vendas_ObsAdicional, Item("vendas", "ObsAdicional", "", Texto, "Additional remark printed on sale printouts; up to 500 characters.").Padrao2(" ")) \
    X(vendas_HabilitarDadosVeiculo, Item("vendas", "HabilitarDadosVeiculo", "False", Booleano, "Sale orders and their printout carry vehicle data.")) \
    X(vendas_GerarCarnePromissoria, Item("vendas", "GerarCarnePromissoria", "False", Booleano, "Finishing a sale order generates the carnê and promissory notes.")) \
    X(vendas_habilitarPromissoria, Item("vendas", "habilitarPromissoria", "False", Booleano, "Last state of the promissory-note option of the close-sale dialog.")) \
    X(vendas_clienteVendaBalcaoPadrao, Item("vendas", "clienteVendaBalcaoPadrao", "", Texto, "Customer proposed for counter sales, as the coded item of a person who is a customer (key in brackets, then the company name).")) \
    X(vendas_metavisita, Item("vendas", "metavisita", "20", Inteiro, "Weekly target of prospecting visits (\"Meta Semanal\").")) \
    X(vendas_DataVencimentoComissao, Item("vendas", "DataVencimentoComissao", nullptr, Data, "Due date last used when generating commissions.").Calculado(Hoje)) \
    X(CartaoFidelidade_Ativado, Item("CartaoFidelidade", "Ativado", "False", Booleano, "Customers earn and spend loyalty points.")) \
    X(CartaoFidelidade_PontosPorValorPago, Item("CartaoFidelidade", "PontosPorValorPago", "1", Inteiro, "Points factor on the amount paid: greater than zero.")) \
    X(CartaoFidelidade_PontosPorValorDeVenda, Item("CartaoFidelidade", "PontosPorValorDeVenda", "1", Inteiro, "Points factor on the sale value when points are spent: at least 1.")) \
    X(CartaoFidelidade_ValidadePontos, Item("CartaoFidelidade", "ValidadePontos", "1", Inteiro, "Validity of points in months, from 1 to 9999.")) \
    X(CartaoFidelidade_natOp, Item("CartaoFidelidade", "natOp", "0", Codigo, "Nature of operation of the note that records a points exchange.")) \
    X(CartaoFidelidade_cfop, Item("CartaoFidelidade", "cfop", "0", Codigo, "CFOP of that note, one of the CFOPs of the chosen nature that begin with 5.").Padrao2("")) \
    X(CartaoFidelidade_InfAdFiscoFidelidade, Item("CartaoFidelidade", "InfAdFiscoFidelidade", "", Texto, "Text for the tax authority (infAdFisco) on that note.")) \
    X(OS_Operador, Item("OS", "Operador", "0", Codigo, "Operator proposed for new service orders (\"Operador padrão\"); key of `acesso_operadores`.")) \
    X(OS_status, Item("OS", "status", "0", Codigo, "Initial status of new service orders (\"Status inicial\"); key of `status`.")) \
    X(Estoque_CALCULAR_PRODUCAO_PROPRIA, Item("Estoque", "CALCULAR_PRODUCAO_PROPRIA", "N", FlagSN, "The stock of products of own production is computed (\"Calcular estoque da produção própria\").")) \
    X(Estoque_MODULO_PRODUCAO, Item("Estoque", "MODULO_PRODUCAO", "N", FlagSN, "The production module is on (\"Ativar módulo de produção\").")) \
    X(MYSQL_QTDESERV, Item("MYSQL", "QTDESERV", "1", Inteiro, "Number of database servers of the company.")) \
    X(MYSQL_IDSERV, Item("MYSQL", "IDSERV", "1", Inteiro, "Number of this database's server. A database with QTDESERV greater than 1 and IDSERV other than 1 is a secondary server. The key function `getId` reads both directly, taking 1 for a missing row.")) \
    X(MYSQL_VERSAO_BD, Item("MYSQL", "VERSAO_BD", "0", Inteiro, "Schema version recorded by the migration.")) \
    X(MYSQL_VERSAO_BD_tabela, Item("MYSQL", "VERSAO_BD_", nullptr, Inteiro, "Version of that table's definition, one row per table, written by the migration.").Forma(PrefixoChave)) \
    X(MYSQL_VERSAO_GETID, Item("MYSQL", "VERSAO_GETID", "0", Inteiro, "Version of the key function `getId`; the migration inserts \"0\" when the row is missing.")) \
    X(ZUVO_VersaoAtual, Item("ZUVO", "VersaoAtual", "", Texto, "File version (four numbers joined by points) of the program that last brought the database up to date. The group is the product code from the program's version record.").Padrao2("0.0.0.0").Forma(GrupoProduto)) \
    X(Backup_data, Item("Backup", "data", "", Data, "Date (\"dd/mm/yyyy\") of the last backup made on the backup screen. When the program closes with the automatic backup on and this date is not today, the backup screen opens.")) \
    X(AvisoArquivos_NomeRemetente, Item("AvisoArquivos", "NomeRemetente", nullptr, Texto, "Sender name of the notice that an export archive is on the site.")) \
    X(AvisoArquivos_EmailRemetente, Item("AvisoArquivos", "EmailRemetente", nullptr, Texto, "Sender address of that notice.")) \
    X(AvisoArquivos_UsuarioEmail, Item("AvisoArquivos", "UsuarioEmail", nullptr, Texto, "Login of the notice's SMTP account.")) \
    X(AvisoArquivos_SenhaEmail, Item("AvisoArquivos", "SenhaEmail", nullptr, Segredo, "Password of the notice's SMTP account; kept protected.")) \
    X(AvisoArquivos_ServidorSMTP, Item("AvisoArquivos", "ServidorSMTP", nullptr, Texto, "SMTP server of the notice; no notice while empty.")) \
    X(AvisoArquivos_PortaEmail, Item("AvisoArquivos", "PortaEmail", "587", Inteiro, "SMTP port of the notice.")) \
    X(AvisoArquivos_EmailControle, Item("AvisoArquivos", "EmailControle", nullptr, Texto, "Control mailbox, the notice's first recipient; no notice while empty.")) \
    X(AvisoArquivos_SiteArquivos, Item("AvisoArquivos", "SiteArquivos", nullptr, Texto, "Site named in the notice where the archive is found.")) \
    X(AvisoSPED_NomeRemetente, Item("AvisoSPED", "NomeRemetente", nullptr, Texto, "Sender name of the notice that the month's tax files are on the site.")) \
    X(AvisoSPED_EmailRemetente, Item("AvisoSPED", "EmailRemetente", nullptr, Texto, "Sender address of that notice.")) \
    X(AvisoSPED_EmailControle, Item("AvisoSPED", "EmailControle", nullptr, Texto, "The supplier's mailbox that receives every tax-file notice; no notice while empty.")) \
    X(AvisoSPED_UsuarioEmail, Item("AvisoSPED", "UsuarioEmail", nullptr, Texto, "Login of the tax-file notice's SMTP account.")) \
    X(AvisoSPED_SenhaEmail, Item("AvisoSPED", "SenhaEmail", nullptr, Segredo, "Password of the tax-file notice's SMTP account; kept protected, never shown.")) \
    X(AvisoSPED_ServidorSMTP, Item("AvisoSPED", "ServidorSMTP", nullptr, Texto, "SMTP server of the tax-file notice; no notice while empty.")) \
    X(AvisoSPED_PortaEmail, Item("AvisoSPED", "PortaEmail", "587", Inteiro, "SMTP port of the tax-file notice.")) \
    X(AvisoSPED_Site, Item("AvisoSPED", "Site", nullptr, Texto, "Address of the supplier's site named in the tax-file notice.")) \
    X(fortes_codigo, Item("fortes", "codigo", "", Texto, "Company code in the accounting system.")) \
    X(fortes_estabele, Item("fortes", "estabele", nullptr, Texto, "Establishment code.").Calculado(DoChamador)) \
    X(fortes_local, Item("fortes", "local", "", Texto, "Output folder of the export.")) \
    X(fortes_motivo, Item("fortes", "motivo", nullptr, Texto, "Inventory reason last typed for the inventory export; no reader.")) \
    X(fortes_dtInicio, Item("fortes", "dtInicio", nullptr, Data, "Start of the export period.").Calculado(PrimeiroDiaMesAnterior)) \
    X(fortes_dtFim, Item("fortes", "dtFim", nullptr, Data, "End of the export period.").Calculado(UltimoDiaMesAnterior)) \
    X(fortes_nfEntrada, Item("fortes", "nfEntrada", "True", Booleano, "Export incoming notes.")) \
    X(fortes_nfSaida, Item("fortes", "nfSaida", "True", Booleano, "Export outgoing notes (\"NFs de Saída\").")) \
    X(fortes_issEntrada, Item("fortes", "issEntrada", "True", Booleano, "Export incoming ISS.")) \
    X(fortes_issSaida, Item("fortes", "issSaida", "True", Booleano, "Export outgoing ISS (\"ISS de Saída\").")) \
    X(fortes_CupomFiscal, Item("fortes", "CupomFiscal", "True", Booleano, "Export fiscal coupons (\"Cupons Fiscais\").")) \
    X(fortes_ctc, Item("fortes", "ctc", "True", Booleano, "Export transport documents (\"CTCs\").")) \
    X(fortes_LMC, Item("fortes", "LMC", "True", Booleano, "Export the fuel movement book (\"LMC\").")) \
    X(fortes_IncluirXML, Item("fortes", "IncluirXML", "False", Booleano, "Include the XML files of NF-e, NFC-e, MDF-e and CF-e (\"Incluir XML's (NFe, NFCe, MDFe e CFe)\").")) \
    X(fortes_OrigemCSTs, Item("fortes", "OrigemCSTs", "0", Inteiro, "Origin of the tax situation codes: 0 \"[0] Cadastro\" (the product's record), 1 \"[1] Movimentação\" (the movement).")) \
    X(Etiqueta_porta, Item("Etiqueta", "porta", "1", Texto, "Printer port or share (\"LPT1\", \"LPT2\", \"COM1\", \"COM2\", \"COM3\", a network share, or a typed port).").Padrao2("")) \
    X(Etiqueta_modelo, Item("Etiqueta", "modelo", "1", Inteiro, "Printer language: 0 none, 1 PPLA, 2 PPLB, 3 ZPL II, 4 EPL2.").Padrao2("2")) \
    X(Etiqueta_dpi, Item("Etiqueta", "dpi", "1", Inteiro, "Resolution: 0 203, 1 300, 2 600 dots per inch.").Padrao2("0")) \
    X(Etiqueta_tipo, Item("Etiqueta", "tipo", "0", Codigo, "Label layout.").Padrao2("1")) \
    X(Etiqueta_qtdeColunas, Item("Etiqueta", "qtdeColunas", "1", Codigo, "Labels per row.").Padrao2("3")) \
    X(Etiqueta_retorno, Item("Etiqueta", "retorno", "0", Codigo, "Backfeed mode.").Padrao2("0")) \
    X(Etiqueta_avanco, Item("Etiqueta", "avanco", "600", Inteiro, "Feed advance.").Padrao2("600")) \
    X(Etiqueta_inverter, Item("Etiqueta", "inverter", "True", Booleano, "Print upside down.").Padrao2("False")) \
    X(Etiqueta_temperatura, Item("Etiqueta", "temperatura", "10", Inteiro, "Print head temperature.").Padrao2("10")) \
    X(Etiqueta_borda, Item("Etiqueta", "borda", "1", Inteiro, "Border.").Padrao2("4")) \
    X(Etiqueta_intervalo, Item("Etiqueta", "intervalo", "1", Inteiro, "Gap between labels.").Padrao2("3")) \
    X(Etiqueta_largura, Item("Etiqueta", "largura", "10", Inteiro, "Label width.").Padrao2("30")) \
    X(Etiqueta_altura, Item("Etiqueta", "altura", "10", Inteiro, "Label height.").Padrao2("20")) \
    X(Etiqueta_margemSuperior, Item("Etiqueta", "margemSuperior", "1", Inteiro, "Top margin.").Padrao2("1")) \
    X(Etiqueta_margemEsquerda, Item("Etiqueta", "margemEsquerda", "1", Inteiro, "Left margin.").Padrao2("1")) \
    X(Etiqueta_UltimaAtualizacao, Item("Etiqueta", "UltimaAtualizacao", nullptr, Data, "Moment of the last label print. With \"Somente últimos produtos alterados\" the label report lists the products whose update time is after it; printing writes it.").Calculado(InicioDeOntem)) \
    X(rptEtiqueta_rgTipo, Item("rptEtiqueta", "rgTipo", "0", Inteiro, "Last choice of \"Tipo\" on the label report.")) \
    X(rptEtiquetaA4_rgTipoImpressao, Item("rptEtiquetaA4", "rgTipoImpressao", "0", Inteiro, "Last choice of \"Tipo de impressão\" on the A4 label report.")) \
    X(Regarga_LoginLoja, Item("Regarga", "LoginLoja", "", Texto, "Store login at the top-up network.")) \
    X(Regarga_NomePrimario, Item("Regarga", "NomePrimario", "", Texto, "Primary user name at the top-up network.")) \
    X(Regarga_SenhaPrimaria, Item("Regarga", "SenhaPrimaria", "", Segredo, "Password of that user.")) \
    X(Regarga_VersaoRecarga, Item("Regarga", "VersaoRecarga", "3.95", Texto, "Protocol version sent to the top-up network.")) \
    X(Regarga_ContasCaixaRegarca, Item("Regarga", "ContasCaixaRegarca", "", Codigo, "Cash account of top-up sales.")) \
    X(Regarga_CaixaRecarga, Item("Regarga", "CaixaRecarga", "0", Codigo, "Register that receives top-up sales; 0 means none.")) \
    X(Regarga_IdUltimaCompra, Item("Regarga", "IdUltimaCompra", "0", Inteiro, "Number of the last top-up purchase; the next purchase takes this number plus one and stores it at once.")) \
    X(Regarga_Servidor, Item("Regarga", "Servidor", "", Texto, "Host of the top-up network's endpoint, optionally followed by \":\" and a port (4443 when none); empty means the network is not set up.")) \
    X(Regarga_ArquivoCA, Item("Regarga", "ArquivoCA", "", Texto, "File of CA certificates trusted for the top-up network instead of the system's; empty uses the system's.")) \
    X(Regarga_TempoLimite, Item("Regarga", "TempoLimite", "30", Inteiro, "Seconds one exchange with the top-up network may take before it gives up.")) \
    X(CEP_URL, Item("CEP", "URL", "https://viacep.com.br/ws/{cep}/json/", Texto, "Address of the postal-code lookup service (HTTPS only); {cep} stands for the eight digits of the postal code. The answer is read in the ViaCEP JSON layout.")) \
    X(CEP_Usuario, Item("CEP", "Usuario", "", Texto, "User of the postal-code lookup service, sent with its password as HTTP basic authentication; empty sends none.")) \
    X(CEP_Senha, Item("CEP", "Senha", "", Segredo, "Password of that user.")) \
    X(CEP_TempoLimite, Item("CEP", "TempoLimite", "10", Inteiro, "Seconds a postal-code lookup may take before it gives up.")) \
    X(internacao_valor_calcao, Item("internacao", "valor_calcao", "0", Decimal, "Deposit proposed for a new hospitalisation: the last amount typed in one; 0 (nothing typed yet) proposes none, and the save asks for it.")) \
    X(importacaoNFe_ImpostosDoCadastro, Item("importacaoNFe", "ImpostosDoCadastro", "S", Codigo, "Last choice of \"Imp. do cadastro\" (\"[S] Sim\" or \"[N] Não\") when importing a supplier's NF-e: the taxes come from the product's record or from the file.")) \
    X(GerencialProdutos_Acao, Item("GerencialProdutos", "Acao", "0", Texto, "Last action of the product management tool (\"Somar\" or \"Substituir\").")) \
    X(lstMovimentacao_cbNatop_index, Item("lstMovimentacao", "cbNatop_index", "0", Inteiro, "Last nature-of-operation filter of the note list.")) \
    X(NFVC_idNatOp, Item("NFVC", "idNatOp", "0", Codigo, "Nature of operation last used for a consumer sale note.")) \
    X(NFVC_codCfop, Item("NFVC", "codCfop", "", Codigo, "CFOP last used for it.")) \
    X(NFVC_idAidf, Item("NFVC", "idAidf", "0", Codigo, "Printing authorisation (AIDF) last used for it.")) \
    X(SCON_Linha000, Item("SCON", "Linha000", "", Texto, "Text of the first description line (number \"000\") that contract-fee accounts receive; kept between runs.")) \
    X(VORQ_TipoComissao, Item("VORQ", "TipoComissao", "0", Inteiro, "Commission mode used by the cash-register printout and the sales reports.")) \
    X(VORQ_InformarCancelamentos, Item("VORQ", "InformarCancelamentos", "True", Booleano, "The cash-register printout lists cancellations.")) \
    X(VORQ_CalcularTaxaServico, Item("VORQ", "CalcularTaxaServico", "1", Inteiro, "The profit-per-sale report computes the service fee.")) \
    X(Concultas_consulta, Item("Concultas", "", "False", Booleano, "Last state of \"Armazenar Consulta\" of a search dialog; the key is the owning screen's name, \"_\", the logged-in operator's key, \"_\", and the dialog's caption with spaces turned into \"_\" and accents removed. Stored with an immediate commit.").Forma(ChaveVariavel)) \
    X(frmCreditoDebito_cbCaixa, Item("frmCreditoDebito", "cbCaixa", "0", Codigo, "Register, cash account and payment type last used for a credit or debit entry.")) \
    X(frmCreditoDebito_cbContaCaixa, Item("frmCreditoDebito", "cbContaCaixa", "0", Codigo, "Register, cash account and payment type last used for a credit or debit entry.")) \
    X(frmCreditoDebito_cbFormaPgto, Item("frmCreditoDebito", "cbFormaPgto", "0", Codigo, "Register, cash account and payment type last used for a credit or debit entry.")) \
    X(frmAniversariantes_rgLista, Item("frmAniversariantes", "rgLista", "0", Inteiro, "Last choice of \"Lista de aniversariantes\".")) \
    X(frmAniversariantes_cbExibirNaAbertura, Item("frmAniversariantes", "cbExibirNaAbertura", "False", Booleano, "The birthday list opens by itself.")) \
    X(lstInternacao_rgExibicao, Item("lstInternacao", "rgExibicao", "1", Inteiro, "Last choice of \"Exibição\" on the hospitalisation list.")) \
    X(TfchCompras_cbInfoValorUn, Item("TfchCompras", "cbInfoValorUn", "True", Booleano, "Last state of \"Info. Valor UN\" on the purchase record.")) \
    X(IMPRESSORAMATRICIAL_impressora, Item("IMPRESSORAMATRICIAL", "", nullptr, Texto, "One row per matrix printer: the key is the printer's name as typed, the value its port or share; kept by the free settings screen's grid.").Forma(ChaveVariavel))

// clang-format on

#define UCATALOGOCONFIG_DEFINE(nome, item) inline constexpr TConfigEntry nome = item;
UCATALOGOCONFIG_ITENS(UCATALOGOCONFIG_DEFINE)
#undef UCATALOGOCONFIG_DEFINE

#define UCATALOGOCONFIG_PONTEIRO(nome, item) &nome,
// The whole catalogue, in the order above.
inline constexpr const TConfigEntry *Catalogo[] = {UCATALOGOCONFIG_ITENS(UCATALOGOCONFIG_PONTEIRO)};
#undef UCATALOGOCONFIG_PONTEIRO
#undef UCATALOGOCONFIG_ITENS

inline constexpr int CatalogoCount = int(sizeof(Catalogo) / sizeof(Catalogo[0]));

} // namespace Cfg

// One row of the table as a reader addresses it. A fixed entry converts by itself; the
// entries whose key is variable take the caller's part: the whole key (Concultas,
// IMPRESSORAMATRICIAL) or what follows the prefix (the table name after VERSAO_BD_).
struct TCfgChave
{
    TCfgChave(const Cfg::TConfigEntry &entry);
    TCfgChave(const Cfg::TConfigEntry &entry, const QString &parte);

    const Cfg::TConfigEntry *entrada;
    QString grupo;
    QString chave;
};

// The entries read in one statement and kept for a short unit of work: the readers below answer
// them from it while it lives (TConfigLote).
class TCfgLote : public TConfigLote
{
public:
    TCfgLote(TConexao &conexao, std::initializer_list<TCfgChave> chaves, TAninhado aninhado = LerDeNovo);

    // The rows of the entries, as group and key.
    static QList<std::pair<QString, QString>> Linhas(std::initializer_list<TCfgChave> chaves);
};

// The entries kept between units of work while their stamp holds (TConfigGuardada).
class TCfgGuardada : public TConfigGuardada
{
public:
    explicit TCfgGuardada(std::initializer_list<TCfgChave> chaves) : TConfigGuardada(TCfgLote::Linhas(chaves)) {}
};

// Asks a reader for the second default of its entry (Padrao2).
struct TCfgPadrao2
{
};
inline constexpr TCfgPadrao2 CfgPadrao2{};

// The catalogue default as stored text (computed ones for the moment of the call); the
// second default when asked and the entry has one.
QString CfgDefaultText(const TCfgChave &chave, bool segundo = false);

// Readers: the stored value converted by the entry's kind, or the catalogue default while
// the row is missing. A second form takes the entry's second default, a third an explicit
// default (for the computed ones that need company data). A stored text that does not
// convert raises EConvertError; an entry of another kind raises Exception.
// Any kind; a scrambled value comes back unscrambled, a secret in plain text.
QString CfgText(TConexao &conexao, const TCfgChave &chave);
QString CfgText(TConexao &conexao, const TCfgChave &chave, TCfgPadrao2);
QString CfgText(TConexao &conexao, const TCfgChave &chave, const QString &padrao);
// Integer, or Code as a number (empty means 0).
int CfgInt(TConexao &conexao, const TCfgChave &chave);
int CfgInt(TConexao &conexao, const TCfgChave &chave, TCfgPadrao2);
int CfgInt(TConexao &conexao, const TCfgChave &chave, int padrao);
// Decimal: the decimal comma; a text with a point only (written by a workstation with a
// point locale) reads the point as the decimal separator.
Currency CfgDecimal(TConexao &conexao, const TCfgChave &chave);
Currency CfgDecimal(TConexao &conexao, const TCfgChave &chave, Currency padrao);
// Boolean ("True"/"False", any case; 0 or another number) or S/N flag (anything but "N").
bool CfgBool(TConexao &conexao, const TCfgChave &chave);
bool CfgBool(TConexao &conexao, const TCfgChave &chave, TCfgPadrao2);
bool CfgBool(TConexao &conexao, const TCfgChave &chave, bool padrao);
// Code as text.
QString CfgCode(TConexao &conexao, const TCfgChave &chave);
QString CfgCode(TConexao &conexao, const TCfgChave &chave, TCfgPadrao2);
QString CfgCode(TConexao &conexao, const TCfgChave &chave, const QString &padrao);
// Time; an empty text gives a null QTime.
QTime CfgTime(TConexao &conexao, const TCfgChave &chave);
QTime CfgTime(TConexao &conexao, const TCfgChave &chave, const QTime &padrao);
// Date, from "dd/mm/yyyy" or a moment's text; an empty text gives a null QDate.
QDate CfgDate(TConexao &conexao, const TCfgChave &chave);
QDate CfgDate(TConexao &conexao, const TCfgChave &chave, const QDate &padrao);
// Moment, from "dd/mm/yyyy hh:nn:ss" or a date alone (midnight); empty gives a null value.
QDateTime CfgDateTime(TConexao &conexao, const TCfgChave &chave);
QDateTime CfgDateTime(TConexao &conexao, const TCfgChave &chave, const QDateTime &padrao);

// InfoGeral/infCplNFe: the Simples Nacional text is the default when the company's CRT is 1.
QString CfgInfCplNFe(TConexao &conexao, int crt);
// NFCe/CSC in plain text; while no row is stored, `colunaEmpresa`, the text of the company's
// old column `empresa`.`csc`, which held the code in the clear.
QString CfgCscNFCe(TConexao &conexao, const QString &colunaEmpresa);

// Writers: store the value in the entry's form through SetConfig; commit as SetConfig does.
// Text, Code, Scrambled (scrambled here) and Secret (protected by SetConfig).
void SetCfgText(TConexao &conexao, const TCfgChave &chave, const QString &valor, bool commit = false);
// Integer or Code.
void SetCfgInt(TConexao &conexao, const TCfgChave &chave, int valor, bool commit = false);
void SetCfgDecimal(TConexao &conexao, const TCfgChave &chave, Currency valor, bool commit = false);
// "True"/"False" for a Boolean, "S"/"N" for an S/N flag.
void SetCfgBool(TConexao &conexao, const TCfgChave &chave, bool valor, bool commit = false);
void SetCfgCode(TConexao &conexao, const TCfgChave &chave, const QString &valor, bool commit = false);
void SetCfgTime(TConexao &conexao, const TCfgChave &chave, const QTime &valor, bool commit = false);
void SetCfgDate(TConexao &conexao, const TCfgChave &chave, const QDate &valor, bool commit = false);
void SetCfgDateTime(TConexao &conexao, const TCfgChave &chave, const QDateTime &valor, bool commit = false);
